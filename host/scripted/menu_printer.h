// SPDX-License-Identifier: MIT
// Prints a frame's menu bar as a tree, read back through the menu messages, one line per
// item, two more blanks of indent per level:
//
//   frame 1 menu bar:
//     submenu 10 "~File"
//       item 101 "~New"
//       separator 104
//   frame 1 menu updates: 0
#pragma once

#include "platform/pm.h"

namespace host {

void PrintMenuBar(int frame_number, HWND frame);

}  // namespace host
