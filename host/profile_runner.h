// SPDX-License-Identifier: MIT
// Running REXX programs in the host's process, as the editor runs its profile: from a file,
// in the command environment "CMD", on this thread or on a thread of their own.
#pragma once

#include <string>
#include <string_view>

#include "rexx/program_runs.h"

namespace host {

struct ProgramRun {
    APIRET interpreter_result = 0;  // RexxStart's answer: 0 when the program ran to its end
    SHORT return_code = 0;          // the program's return code, when it ran
};

// Where the front end shows what profiles write, besides the standard streams: called on the
// profile's thread with the file as it was named, for each line the profile says, each trace
// and error line the interpreter writes about it, and each line the host reports about it.
using ProfileOutputListener = void (*)(const std::string& file, rexx::OutputKind kind,
                                       std::string_view line);
// Set once, before any profile runs; none by default.
void SetProfileOutputListener(ProfileOutputListener listener);
// Hands a line about the profile to the listener, if there is one.
void TellProfileOutput(const std::string& file, rexx::OutputKind kind, std::string_view line);

// Runs the program to its end, watched (rexx/program_runs.h): its lines go to the profile
// output listener. A file named without a folder is looked for in the current folder first.
ProgramRun RunProgram(const std::string& file);

// Runs the program and reports "profile FILE returned RC" (or the interpreter's failure).
// True when it ran and returned 0.
bool RunProfile(const std::string& file);

// Starts RunProfile on a platform thread, so that waiting for threads covers it too. A
// failure of a profile run this way is remembered for ProfileThreadsFailed.
bool StartProfileThread(const std::string& file);
bool ProfileThreadsFailed();

}  // namespace host
