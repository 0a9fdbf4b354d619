// The macro threads and their interpreter runs.
//
// A macro whose text begins with "/*" is REXX source and runs from storage under the name
// IN_STORAGE_NAME; any other text, one that begins with a blank included, is the name of a
// program file. The interpreter hands back a result string and, for a program run from
// storage, its tokenised image; both are its memory and are freed with DosFreeMem.
//
// The thread asks for MACRO_STACK_BYTES of stack; the platform raises that to a size the
// interpreter can run in. Programs start through the process's function table, so that the
// names loaded by any program of the process (LUMAREX's own, the host's) resolve here too.
#include "lumarex/macro_runner.h"

#include "lumarex/host_contract.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "rexx/process_functions.h"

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

void ReportNotRun(const MenuEntry& entry, const char* file) {
    std::fprintf(stderr, "lumarex: menu item \"%s\": cannot run %s: program not found or not readable\n",
                 entry.itemText, file);
}

void RunMacro(const MacroJob& job) {
    char* macro = job.macro;
    const HWND frame = job.hwndFrame;
    char argumentText[WINDOW_TEXT_LENGTH + 1];
    FormatWindowText(frame, argumentText);
    RXSTRING argument;
    argument.strptr = argumentText;
    argument.strlength = std::strlen(argumentText);
    RXSTRING result;
    result.strptr = nullptr;
    result.strlength = 0;
    SHORT returnCode = 0;

    if (std::strncmp(macro, SOURCE_PREFIX, std::strlen(SOURCE_PREFIX)) == 0) {
        RXSTRING inStorage[2];
        inStorage[0].strptr = macro;
        inStorage[0].strlength = std::strlen(macro);
        inStorage[1].strptr = nullptr;
        inStorage[1].strlength = 0;
        rexx::StartProgram(1, &argument, IN_STORAGE_NAME, inStorage, rexx::COMMAND_ENVIRONMENT, RXCOMMAND,
                           nullptr, &returnCode, &result);
        FreeInterpreterString(inStorage[1]);
    } else {
        const APIRET started = rexx::StartProgram(1, &argument, macro, nullptr, rexx::COMMAND_ENVIRONMENT,
                                                  RXCOMMAND, nullptr, &returnCode, &result);
        if (rexx::ProgramNotStarted(started)) ReportNotRun(*job.entry, macro);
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

}  // namespace lumarex
