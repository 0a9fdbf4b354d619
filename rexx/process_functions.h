// SPDX-License-Identifier: MIT
// Functions offered to every REXX program that this process runs through our code, on every
// thread, and the one way such programs are started.
//
// The interpreter keeps its table of registered functions per thread: a name registered with
// RexxRegisterFunctionExe on one thread is unknown to a program running on another (error 43).
// A host that runs REXX on several threads (macro threads, program threads) and a library
// whose functions must resolve "within the process" therefore register through this table:
//
//   RegisterProcessFunction(name, entry)  adds the function to the process's table and
//                                         registers it with the interpreter on this thread;
//   DeregisterProcessFunction(name)       takes it out of the table and deregisters it on
//                                         this thread;
//   MakeProcessFunctionsKnown()           brings this thread's interpreter up to date: every
//                                         name registered since this thread last looked is
//                                         registered here, every name dropped since then is
//                                         deregistered here (whoever had registered it);
//   StartProgram(...)                     RexxStart, after MakeProcessFunctionsKnown.
//
// Every REXX program that our code runs goes through StartProgram (or calls
// MakeProcessFunctionsKnown right before RexxStart), so a dropped name is gone, and an added
// one is there, for every program started after the change, whichever thread it runs on. A
// program already running keeps what its thread had when it started, plus whatever it
// registers or drops itself.
//
// A host offers functions of its own to its macros and profiles the same way, once, before
// it starts any of them:
//
//   static const rexx::ProcessFunction HOST_FUNCTIONS[] = {{"LumarQueryText", QueryText}, ...};
//   rexx::RegisterProcessFunctions(HOST_FUNCTIONS);
//   ...
//   rexx::StartProgram(0, nullptr, file, nullptr, rexx::COMMAND_ENVIRONMENT, RXCOMMAND,
//                      nullptr, &return_code, &result);
//
// The table is process-wide because this code is a shared library of its own
// (librexxprocess.so): the host program and every library the interpreter loads into the
// process see the same table. Names are compared as the interpreter compares them, ignoring
// ASCII case. Every call is safe from any thread at any time; none throws.
#pragma once

#include <span>

#include "rexx/rexx_api.h"

#define REXX_PROCESS_API __attribute__((visibility("default")))

namespace rexx {

// The command environment that every program run by LUMAREX or the host editor gets.
inline constexpr const char* COMMAND_ENVIRONMENT = "CMD";

// One function of a table, as it is registered: name and entry point in this process.
struct ProcessFunction {
    const char* name;
    RexxFunctionHandler* entry;
};

// Adds the function to the process's table and registers it on the calling thread. A name
// already in the table keeps the entry it has (as the interpreter keeps a registered name),
// and on a thread where the name is registered already the interpreter keeps that. False when
// the table did not take the name (there already, or no memory).
REXX_PROCESS_API bool RegisterProcessFunction(const char* name,
                                              RexxFunctionHandler* entry) noexcept;
REXX_PROCESS_API void RegisterProcessFunctions(std::span<const ProcessFunction> table) noexcept;

// Takes the name out of the process's table and deregisters it on the calling thread; other
// threads deregister it before their next program starts. A name not in the table is still
// deregistered on this thread.
REXX_PROCESS_API void DeregisterProcessFunction(const char* name) noexcept;
REXX_PROCESS_API void DeregisterProcessFunctions(std::span<const ProcessFunction> table) noexcept;

// Registers on the calling thread every name added to the table since the thread last did
// this, and deregisters every name dropped since then. Cheap when nothing changed.
REXX_PROCESS_API void MakeProcessFunctionsKnown() noexcept;

// RexxStart with the same arguments, the process's functions made known first.
REXX_PROCESS_API APIRET StartProgram(LONG argc, PRXSTRING argv, PCSZ name, PRXSTRING instore,
                                     PCSZ environment, LONG call_type, PRXSYSEXIT exits,
                                     PSHORT return_code, PRXSTRING result) noexcept;

// True when RexxStart's answer says that the program never ran: its file could not be found
// or read (the interpreter's error 3, which it answers negated and does not report itself).
// Errors of a program that did start (a syntax error, say) are reported by the interpreter.
inline bool ProgramNotStarted(APIRET start_result) {
    constexpr long INITIALISATION_FAILURE = -3;
    return static_cast<long>(start_result) == INITIALISATION_FAILURE;
}

// The bodies of the load and drop functions of a library whose functions are process
// functions. Both first set the result to the empty string; any argument is an incorrect call
// (nothing registered or dropped); else every row is registered, or dropped, in table order.
REXX_PROCESS_API APIRET LoadProcessFunctionTable(ULONG argc, PRXSTRING result,
                                                 std::span<const ProcessFunction> table) noexcept;
REXX_PROCESS_API APIRET DropProcessFunctionTable(ULONG argc, PRXSTRING result,
                                                 std::span<const ProcessFunction> table) noexcept;

}  // namespace rexx
