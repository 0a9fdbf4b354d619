// SPDX-License-Identifier: MIT
// What the host functions ask of a front end's editor windows, as one request record, and the
// one service each front end installs to answer it.
//
// The scripted host answers from an in-memory text per frame; the windowed editor from its
// GTK text views, running each request on the GTK main thread while the asking thread waits.
// A request on a window names it by its frame handle; a frame that is not an open editor
// window (never was, or closed meanwhile, even while the request waited) is answered
// NO_WINDOW. A request on a file (OPEN_FILE) names no window: a service finds the window of a
// request whose target is WINDOW before it serves the kind, and no window for the others.
#pragma once

#include <string>

#include "platform/pm.h"

namespace host {

enum class WindowRequestKind {
    QUERY_TEXT,       // text out: the whole text
    SET_TEXT,         // text in: the new whole text (one undo step)
    INSERT_TEXT,      // text in: inserted at the cursor, replacing a selection
    QUERY_SELECTION,  // text out: the selected text, "" when none
    QUERY_FILE,       // text out: the window's file name, "" when it has none
    SET_STATUS,       // text in: shown in the status line
    OPEN_FILE,        // text in: a file name; opened: the new window's frame
};

// What a request is about: an open editor window (its frame), or a file named in its text.
enum class RequestTarget {
    WINDOW,
    FILE_NAME,
};

struct WindowRequest {
    WindowRequestKind kind = WindowRequestKind::QUERY_TEXT;
    RequestTarget target = RequestTarget::WINDOW;
    HWND frame = NULLHANDLE;   // the window asked about (target WINDOW)
    std::string text;          // in or out, as the kind says
    HWND opened = NULLHANDLE;  // OPEN_FILE's new frame
};

enum class WindowAnswer {
    DONE,
    NO_WINDOW,  // the frame is not an open editor window
    REFUSED,    // the window cannot take the text, or the file cannot be opened
};

using WindowService = WindowAnswer (*)(WindowRequest& request);

// Installed once by the front end, before any program runs.
void SetWindowService(WindowService service);
// The installed service's answer; NO_WINDOW when there is none.
WindowAnswer AskWindows(WindowRequest& request);

// The text a macro receives for its window ("?HWND" and 8 lower-case hexadecimal digits), and
// the frame such a text names. Upper-case digits are read too; anything else names no frame.
std::string WindowText(HWND frame);
bool FrameFromWindowText(std::string_view text, HWND& frame);

}  // namespace host
