// SPDX-License-Identifier: MIT
// lumar-host's editor windows: an in-memory text per open frame, with a selection, a file
// name and a status line, so that the host functions run against real frames and real REXX
// programs without any window on a screen. Installed as the host's window service.
//
// Texts are bytes; positions are byte offsets. The selection runs from `selection_start` to
// `selection_end` (equal when nothing is selected, the cursor then standing there).
#pragma once

#include <cstddef>
#include <string>

#include "host/window_service.h"

namespace host {

struct MemoryWindow {
    std::string text;
    std::size_t selection_start = 0;
    std::size_t selection_end = 0;
    std::string file;
    std::string status;
};

void InstallMemoryWindows();

// A copy of an open frame's window; false when the frame is not open.
bool ViewMemoryWindow(HWND frame, MemoryWindow& view);
// Selects [from, to) of the frame's text; false when the frame is not open or the range is not
// inside the text.
bool SelectInMemoryWindow(HWND frame, std::size_t from, std::size_t to);
// Closes the frame and forgets its window.
bool CloseMemoryWindow(HWND frame);
// Opens an editor frame on a file (a missing file gives an empty text under its name).
WindowAnswer OpenMemoryWindow(const std::string& file, HWND& frame, std::string& error);

}  // namespace host
