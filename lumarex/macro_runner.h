// SPDX-License-Identifier: MIT
// Running a menu item's macro: each chosen command gets a thread of its own, which runs the
// macro through the REXX interpreter to its end with the frame's handle as its one argument,
// so the editor never waits for a macro and several may run at once.
//
// What the macro does is its own affair: its errors are the interpreter's to report and its
// results are not looked at. What it writes, and what the interpreter writes about it, goes to
// its frame (MACRO_OUTPUT_MESSAGE, host_contract.h) as well as to the standard streams. A
// macro that could not be run at all (its program file not found or not readable) is reported
// by LUMAREX, with one line on the standard error stream naming the menu item and the file,
// and the same report to the frame. The frame learns how many of its macros run
// (MACRO_RUNS_MESSAGE), and HaltMacros halts them.
#pragma once

#include <cstddef>

#include "lumarex/registry.h"
#include "platform/dos.h"
#include "platform/pm.h"

namespace lumarex {

// Handed from the frame procedure to the macro thread, which frees it.
struct MacroJob {
    HWND hwndFrame;          // frame whose item was chosen
    char* macro;             // the job's own copy of the entry's macro; null when there is none
    const MenuEntry* entry;  // the chosen item (records live as long as the library)
};

// Starts a thread running the entry's macro for `frame`. Nothing runs when there is no memory
// for the job or no thread could be started; nothing is left allocated either.
void StartMacro(HWND frame, const MenuEntry& entry);

// Body of a macro thread; `parameter` is the MacroJob.
VOID APIENTRY RunMacroThread(ULONG parameter);

// Halts every macro started from the frame that runs now; answers how many were asked to.
std::size_t HaltMacros(HWND frame);

}  // namespace lumarex
