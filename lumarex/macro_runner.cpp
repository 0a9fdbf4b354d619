// SPDX-License-Identifier: MIT
// The macro threads and their interpreter runs.
//
// A macro whose text begins with "/*" is REXX source and runs from storage under the name
// IN_STORAGE_NAME; any other text, one that begins with a blank included, is the name of a
// program file. The interpreter hands back a result string and, for a program run from
// storage, its tokenised image; both are its memory and are freed with DosFreeMem.
//
// Each macro runs watched (rexx/program_runs.h), in the group of its frame: what it writes
// goes to the frame as MACRO_OUTPUT_MESSAGE, and HALT_MACROS_MESSAGE at the frame halts it.
// The number of a frame's running macros goes to the frame as the run table changes, with the
// table's lock held, so the host's answer to MACRO_RUNS_MESSAGE must not wait for a macro.
//
// The thread asks for MACRO_STACK_BYTES of stack; the platform raises that to a size the
// interpreter can run in. Programs start through the process's function table, so that the
// names loaded by any program of the process (LUMAREX's own, the host's) resolve here too.
#include "lumarex/macro_runner.h"

#include "lumarex/host_contract.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "rexx/program_runs.h"

namespace lumarex {

namespace {

constexpr ULONG MACRO_STACK_BYTES = 4096;
constexpr const char* IN_STORAGE_NAME = "LUMAREX";
constexpr const char* SOURCE_PREFIX = "/*";

void FreeJob(MacroJob* job) {
    FreeText(job->macro);
    delete job;
}

void FreeInterpreterString(RXSTRING& text) {
    if (text.strptr != nullptr) DosFreeMem(text.strptr);
    text.strptr = nullptr;
}

void TellRuns(void* context, std::size_t running) {
    WinSendMsg(static_cast<const MacroJob*>(context)->hwndFrame, MACRO_RUNS_MESSAGE,
               MPFROMLONG(static_cast<ULONG>(running)), nullptr);
}

void SendOutput(const MacroJob& job, MacroOutputKind kind, std::string_view line) {
    const MacroOutput output{job.entry->menuTitle, job.entry->itemText, kind, line.data(),
                             line.size()};
    WinSendMsg(job.hwndFrame, MACRO_OUTPUT_MESSAGE, MPFROMP(&output), nullptr);
}

void ForwardOutput(void* context, rexx::OutputKind kind, std::string_view line) {
    SendOutput(*static_cast<const MacroJob*>(context),
               kind == rexx::OutputKind::SAY ? MacroOutputKind::SAY : MacroOutputKind::ERROR, line);
}

void ReportNotRun(const MacroJob& job, const char* file) {
    std::fprintf(stderr,
                 "lumarex: menu item \"%s\": cannot run %s: program not found or not readable\n",
                 job.entry->itemText, file);
    try {
        SendOutput(job, MacroOutputKind::ERROR,
                   std::string("cannot run ") + file + ": program not found or not readable");
    } catch (...) {
        // No memory for the line: the standard error has it.
    }
}

void RunMacro(const MacroJob& job) {
    char* macro = job.macro;
    const HWND frame = job.hwndFrame;
    char argument_text[WINDOW_TEXT_LENGTH + 1];
    FormatWindowText(frame, argument_text);
    RXSTRING argument;
    argument.strptr = argument_text;
    argument.strlength = std::strlen(argument_text);
    RXSTRING result;
    result.strptr = nullptr;
    result.strlength = 0;
    SHORT return_code = 0;
    rexx::ProgramWatch watch;
    watch.group = static_cast<std::uintptr_t>(frame);
    watch.output = {ForwardOutput, const_cast<MacroJob*>(&job)};
    watch.runs_changed = TellRuns;
    watch.runs_context = const_cast<MacroJob*>(&job);

    if (std::strncmp(macro, SOURCE_PREFIX, std::strlen(SOURCE_PREFIX)) == 0) {
        RXSTRING in_storage[2];
        in_storage[0].strptr = macro;
        in_storage[0].strlength = std::strlen(macro);
        in_storage[1].strptr = nullptr;
        in_storage[1].strlength = 0;
        rexx::StartWatchedProgram(watch, 1, &argument, IN_STORAGE_NAME, in_storage,
                                  rexx::COMMAND_ENVIRONMENT, RXCOMMAND, &return_code, &result);
        FreeInterpreterString(in_storage[1]);
    } else {
        const APIRET started =
            rexx::StartWatchedProgram(watch, 1, &argument, macro, nullptr,
                                      rexx::COMMAND_ENVIRONMENT, RXCOMMAND, &return_code, &result);
        if (rexx::ProgramNotStarted(started)) ReportNotRun(job, macro);
    }
    FreeInterpreterString(result);
}

}  // namespace

void StartMacro(HWND frame, const MenuEntry& entry) {
    auto* job = new (std::nothrow) MacroJob{frame, nullptr, &entry};
    if (job == nullptr) return;
    job->macro = CopyText(entry.macro);
    TID tid = 0;
    if (DosCreateThread(&tid, RunMacroThread, reinterpret_cast<ULONG>(job), CREATE_READY,
                        MACRO_STACK_BYTES) != NO_ERROR)
        FreeJob(job);
}

VOID APIENTRY RunMacroThread(ULONG parameter) {
    auto* job = reinterpret_cast<MacroJob*>(parameter);
    if (job->macro != nullptr) RunMacro(*job);
    FreeJob(job);
}

std::size_t HaltMacros(HWND frame) {
    return rexx::HaltPrograms(static_cast<std::uintptr_t>(frame));
}

}  // namespace lumarex
