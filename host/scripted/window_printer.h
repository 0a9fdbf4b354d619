// SPDX-License-Identifier: MIT
// Prints a frame's in-memory window, one line each for its file name, status line, selection
// and text; texts in double quotes with C escapes (\", \\, \n, \xNN for other bytes outside
// printable ASCII), so a line holds any text:
//
//   frame 1 file "notes.txt"
//   frame 1 status ""
//   frame 1 selection 0 0
//   frame 1 text "one\ntwo\n"
#pragma once

#include <string>

#include "host/scripted/memory_windows.h"

namespace host {

void PrintWindow(const std::string& number, const MemoryWindow& window);

}  // namespace host
