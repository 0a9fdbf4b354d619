// Running a menu item's macro: each chosen command gets a thread of its own, which runs the
// macro through the REXX interpreter to its end with the frame's handle as its one argument,
// so the editor never waits for a macro and several may run at once.
#pragma once

#include "platform/dos.h"
#include "platform/pm.h"

namespace lumarex {

// Handed from the frame procedure to the macro thread, which frees it.
struct MacroJob {
    HWND hwndFrame;  // frame whose item was chosen
    char* macro;     // the job's own copy of the entry's macro; null when there is none
};

// Starts a thread running `macro` for `frame`. Nothing runs when there is no memory for the
// job or no thread could be started; nothing is left allocated either.
void StartMacro(HWND frame, const char* macro);

// Body of a macro thread; `parameter` is the MacroJob.
VOID APIENTRY RunMacroThread(ULONG parameter);

}  // namespace lumarex
