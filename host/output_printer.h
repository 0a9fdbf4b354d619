// lumar-host's report of what programs write and of the macros that run, once asked for with
// --output (as the editor shows them in a window's macro output pane), one line each:
//
//   frame 1 output from "Tools" "Run": hello
//   frame 1 error from "Tools" "Run": Error 4 running "LUMAREX", line 1: Program interrupted
//   profile p.rexx output: added
//   frame 1 macros running: 0
//
// The running counts are kept whether or not they are printed, so that a step can wait for
// them.
#pragma once

#include "platform/pm.h"

namespace host {

// Installs the listeners; call before the frames are set up (they go into `setup`).
struct FrameSetup;
void ListenToPrograms(FrameSetup& setup);
void PrintProgramOutput();  // from now on

// Waits until frame's running macros number `count`, at most `seconds`; false on time-out.
bool WaitForRunningMacros(HWND frame, ULONG count, int seconds);

}  // namespace host
