// SPDX-License-Identifier: MIT
// The in-memory windows and the service that answers the host functions from them. Macro
// threads and the host's own steps reach the same windows, so the table is behind one lock,
// never held while a message is sent or a frame is opened or closed.
#include "host/scripted/memory_windows.h"

#include <mutex>
#include <unordered_map>

#include "host/editor_windows.h"
#include "host/text_file.h"

namespace host {

namespace {

struct WindowTable {
    std::mutex lock;
    std::unordered_map<HWND, MemoryWindow> windows;  // opened lazily for open frames
};

WindowTable& Table() {
    static WindowTable table;
    return table;
}

// The frame's window, made on first use; null when the frame is not open. Lock held.
MemoryWindow* WindowOf(HWND frame) {
    if (FrameNumber(frame) == 0) return nullptr;
    return &Table().windows[frame];
}

// The lock is held for a request on a window only: opening one asks for a frame.
WindowAnswer Serve(WindowRequest& request) {
    std::unique_lock guard(Table().lock, std::defer_lock);
    MemoryWindow* window = nullptr;
    if (request.target == RequestTarget::WINDOW) {
        guard.lock();
        window = WindowOf(request.frame);
        if (window == nullptr) return WindowAnswer::NO_WINDOW;
    }
    switch (request.kind) {
        case WindowRequestKind::QUERY_TEXT: request.text = window->text; break;
        case WindowRequestKind::SET_TEXT:
            window->text = request.text;
            window->selection_start = window->selection_end = 0;
            break;
        case WindowRequestKind::INSERT_TEXT:
            window->text.replace(window->selection_start,
                                 window->selection_end - window->selection_start, request.text);
            window->selection_start = window->selection_end =
                window->selection_start + request.text.size();
            break;
        case WindowRequestKind::QUERY_SELECTION:
            request.text = window->text.substr(window->selection_start,
                                               window->selection_end - window->selection_start);
            break;
        case WindowRequestKind::QUERY_FILE: request.text = window->file; break;
        case WindowRequestKind::SET_STATUS: window->status = request.text; break;
        case WindowRequestKind::OPEN_FILE: {
            std::string error;
            return OpenMemoryWindow(request.text, request.opened, error);
        }
    }
    return WindowAnswer::DONE;
}

}  // namespace

void InstallMemoryWindows() { SetWindowService(Serve); }

bool ViewMemoryWindow(HWND frame, MemoryWindow& view) {
    std::lock_guard guard(Table().lock);
    const MemoryWindow* window = WindowOf(frame);
    if (window == nullptr) return false;
    view = *window;
    return true;
}

bool SelectInMemoryWindow(HWND frame, std::size_t from, std::size_t to) {
    std::lock_guard guard(Table().lock);
    MemoryWindow* window = WindowOf(frame);
    if (window == nullptr || from > to || to > window->text.size()) return false;
    window->selection_start = from;
    window->selection_end = to;
    return true;
}

bool CloseMemoryWindow(HWND frame) {
    // Closed first, so that no request made meanwhile opens the window again.
    const bool closed = CloseFrame(frame);
    std::lock_guard guard(Table().lock);
    Table().windows.erase(frame);
    return closed;
}

WindowAnswer OpenMemoryWindow(const std::string& file, HWND& frame, std::string& error) {
    std::string bytes;
    if (ReadFileBytes(file, bytes, error) == FileReadResult::FAILED) return WindowAnswer::REFUSED;
    frame = AskForFrame(FrameRequest::EDITOR);
    if (frame == NULLHANDLE) {
        error = "no editor window";
        return WindowAnswer::REFUSED;
    }
    std::lock_guard guard(Table().lock);
    MemoryWindow* window = WindowOf(frame);
    if (window == nullptr) return WindowAnswer::REFUSED;  // closed at once by another thread
    window->text = std::move(bytes);
    window->file = file;
    return WindowAnswer::DONE;
}

}  // namespace host
