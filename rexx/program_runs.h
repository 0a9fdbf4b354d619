// SPDX-License-Identifier: MIT
// Programs that users can watch and stop: RexxStart, with what the program writes handed to a
// listener as it is written, and a halt that reaches the program from any thread.
//
//   StartWatchedProgram(watch, ...)  StartProgram (process_functions.h) with the interpreter's
//                                    standard input and output exit: every line the program
//                                    says, and every trace and error line the interpreter
//                                    writes about it, goes to watch.output, and then out as
//                                    always (say on the standard output, the rest on the
//                                    standard error);
//   HaltPrograms(group)              raises the HALT condition in every program of the group
//                                    that runs now: it stops at its next clause, or runs its
//                                    SIGNAL ON HALT or CALL ON HALT handler.
//
// How the halt reaches a program: the interpreter's halt call, RexxSetHalt, ignores the
// process and thread it is given and halts the programs of the thread that makes the call. So
// HaltPrograms sends each program's thread HALT_SIGNAL, and the thread makes the call itself,
// in the signal's handler, where the call only sets the interpreter's halt flag. The handler
// calls it only while the program runs (between the interpreter's start and end exits, when
// the thread's interpreter state exists); a halt that comes before the start is kept and made
// at the start. A program blocked in an external function (a host function waiting for its
// window, say) stops when that function returns.
//
// The one exception to the listener seeing every error line: a program held in storage whose
// text does not parse. The interpreter writes that message to the standard error itself,
// before any exit runs, so the listener gets "Error N running "NAME": TEXT" instead, made from
// the error number RexxStart answers and the interpreter's ERRORTEXT (without the line number
// that the standard error shows).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "rexx/process_functions.h"

namespace rexx {

enum class OutputKind {
    SAY,    // a line the program said
    TRACE,  // a trace line, or an error message of the interpreter's
};

struct OutputListener {
    // Called on the program's thread, in the order the lines are written; may be null.
    void (*write)(void* context, OutputKind kind, std::string_view line) = nullptr;
    void* context = nullptr;
};

struct ProgramWatch {
    std::uintptr_t group = 0;  // HaltPrograms(group) halts the program; 0 belongs to no group
    OutputListener output;
    // Called with the number of the group's programs that can be halted now, each time the
    // program joins that number (before it starts) and leaves it (after it ended), with the
    // table's lock held, so the numbers arrive in the order they changed; it must not wait for
    // a program nor call HaltPrograms. May be null.
    void (*runs_changed)(void* context, std::size_t running) = nullptr;
    void* runs_context = nullptr;
};

// The real-time signal that carries a halt to a program's thread (SIGRTMIN + this offset).
inline constexpr int HALT_SIGNAL_OFFSET = 4;

// StartProgram with the program watched. Same arguments and answer as RexxStart, exits aside.
REXX_PROCESS_API APIRET StartWatchedProgram(const ProgramWatch& watch, LONG argc, PRXSTRING argv,
                                            PCSZ name, PRXSTRING instore, PCSZ environment,
                                            LONG call_type, PSHORT return_code,
                                            PRXSTRING result) noexcept;

// Halts every program of the group that runs now (group 0 halts nothing) and answers how many
// were asked to halt.
REXX_PROCESS_API std::size_t HaltPrograms(std::uintptr_t group) noexcept;

}  // namespace rexx
