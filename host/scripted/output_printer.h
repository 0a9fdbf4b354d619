// SPDX-License-Identifier: MIT
// lumar-host's report of what programs write and of the macros that run, once asked for with
// --output (as the editor shows them in a window's macro output pane), one line each:
//
//   frame 1 output from "Tools" "Run": hello
//   frame 1 error from "Tools" "Run": Error 4 running "LUMAREX", line 1: Program interrupted
//   profile p.rexx output: added
//   frame 1 macros running: 0
//
// The running counts and the lines said are kept whether or not they are printed, so that a
// step can wait for them.
#pragma once

#include <string>

#include "platform/pm.h"

namespace host {

// Installs the listeners; call before the frames are set up (they go into `setup`).
struct FrameSetup;
void ListenToPrograms(FrameSetup& setup);
void PrintProgramOutput();  // from now on

// Wait, at most `seconds`, until the frame's running macros number `count`, or until a macro
// of the frame has said `line`; false on time-out.
bool WaitForRunningMacros(HWND frame, ULONG count, int seconds);
bool WaitForSaidLine(HWND frame, const std::string& line, int seconds);

}  // namespace host
