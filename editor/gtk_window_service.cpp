// SPDX-License-Identifier: MIT
// Requests from the host functions, run on the main thread.
#include "editor/gtk_window_service.h"

#include <gtk/gtk.h>

#include <cstdio>

#include "editor/editor_window.h"
#include "editor/main_thread.h"

namespace editor {

namespace {

// Carries out a host request on an editor window: ServeWindowRequest passes it to the main thread,
// where Serve finds the window, acts on it and writes results back into the same request.
bool IsText(const std::string& text) {
    // The length is passed, so a zero byte inside the string fails the check instead of ending it
    // early: "a\0b" is refused.
    return g_utf8_validate_len(text.data(), text.size(), nullptr);
}

host::WindowAnswer Serve(host::WindowRequest& request) {
    using host::WindowAnswer;
    using host::WindowRequestKind;
    // Stays null unless the target is WINDOW. Only OPEN_FILE works without it; the other kinds
    // dereference it, so they must come with that target.
    EditorWindow* window = nullptr;
    if (request.target == host::RequestTarget::WINDOW) {
        window = FindEditorWindow(request.frame);
        if (window == nullptr) return WindowAnswer::NO_WINDOW;
    }
    switch (request.kind) {
        case WindowRequestKind::QUERY_TEXT: request.text = WindowText(*window); break;
        case WindowRequestKind::SET_TEXT:
            if (!IsText(request.text)) return WindowAnswer::REFUSED;
            ReplaceWindowText(*window, request.text);
            break;
        case WindowRequestKind::INSERT_TEXT:
            if (!IsText(request.text)) return WindowAnswer::REFUSED;
            InsertWindowText(*window, request.text);
            break;
        case WindowRequestKind::QUERY_SELECTION: request.text = SelectedText(*window); break;
        case WindowRequestKind::QUERY_FILE: request.text = window->file; break;
        case WindowRequestKind::SET_STATUS:
            if (!IsText(request.text)) return WindowAnswer::REFUSED;
            SetStatus(*window, request.text);
            break;
        case WindowRequestKind::OPEN_FILE: {
            std::string error;
            EditorWindow* opened = OpenEditorWindow(request.text, error);
            if (opened == nullptr) {
                // The asker gets only REFUSED; the reason goes to the standard error.
                std::fprintf(stderr, "lumar: cannot open %s\n", error.c_str());
                return WindowAnswer::REFUSED;
            }
            request.opened = opened->frame;
            break;
        }
    }
    return WindowAnswer::DONE;
}

}  // namespace

host::WindowAnswer ServeWindowRequest(host::WindowRequest& request) {
    host::WindowAnswer answer = host::WindowAnswer::NO_WINDOW;
    // The lambda writes to this stack frame by reference, so the call must not return before it
    // has run. False gives NO_WINDOW, as for an unknown frame.
    if (!RunOnMainThread([&] { answer = Serve(request); })) return host::WindowAnswer::NO_WINDOW;
    return answer;
}

}  // namespace editor
