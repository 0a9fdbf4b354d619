// Running REXX programs in the host's process, as the editor runs its profile: from a file,
// in the command environment "CMD", on this thread or on a thread of their own.
#pragma once

#include <string>

#include "rexx/rexx_api.h"

namespace host {

struct ProgramRun {
    APIRET interpreterResult = 0;  // RexxStart's answer: 0 when the program ran to its end
    SHORT returnCode = 0;          // the program's return code, when it ran
};

// Runs the program to its end. A file named without a folder is looked for in the current
// folder first.
ProgramRun RunProgram(const std::string& file);

// Runs the program and reports "profile FILE returned RC" (or the interpreter's failure).
// True when it ran and returned 0.
bool RunProfile(const std::string& file);

// Starts RunProfile on a platform thread, so that waiting for threads covers it too. A
// failure of a profile run this way is remembered for ProfileThreadsFailed.
bool StartProfileThread(const std::string& file);
bool ProfileThreadsFailed();

}  // namespace host
