// SPDX-License-Identifier: MIT
// Profiles through the process functions' StartProgram, so the process's functions (the host's
// own among them) are known on whichever thread runs one. The result string, when the
// interpreter leaves one, is its memory and goes back to it.
#include "host/profile_runner.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <new>

#include "host/host_output.h"
#include "platform/dos.h"
#include "rexx/program_runs.h"

namespace host {

namespace {

constexpr ULONG PROFILE_STACK_BYTES = 0;  // the platform's least, which the interpreter needs

std::atomic<bool> thread_failed{false};
std::atomic<ProfileOutputListener> output_listener{nullptr};

struct WatchedProfile {
    const std::string* file;
};

void ForwardProfileOutput(void* context, rexx::OutputKind kind, std::string_view line) {
    TellProfileOutput(*static_cast<const WatchedProfile*>(context)->file, kind, line);
}

VOID APIENTRY ProfileThread(ULONG parameter) {
    auto* file = reinterpret_cast<std::string*>(parameter);
    if (!RunProfile(*file)) thread_failed.store(true);
    delete file;
}

// The interpreter looks for a name without a folder along its own search path, not in the
// current folder, so a program that is there is named by its absolute path.
std::string ProgramPath(const std::string& file) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return file;
    const std::filesystem::path absolute = std::filesystem::absolute(file, error);
    return error ? file : absolute.string();
}

}  // namespace

void SetProfileOutputListener(ProfileOutputListener listener) { output_listener.store(listener); }

void TellProfileOutput(const std::string& file, rexx::OutputKind kind, std::string_view line) {
    if (const ProfileOutputListener listener = output_listener.load()) listener(file, kind, line);
}

ProgramRun RunProgram(const std::string& file) {
    const std::string program = ProgramPath(file);
    WatchedProfile watched{&file};
    rexx::ProgramWatch watch;
    watch.output = {ForwardProfileOutput, &watched};
    RXSTRING result;
    result.strptr = nullptr;
    result.strlength = 0;
    ProgramRun run;
    std::fflush(stdout);
    run.interpreter_result =
        rexx::StartWatchedProgram(watch, 0, nullptr, program.c_str(), nullptr,
                                  rexx::COMMAND_ENVIRONMENT, RXCOMMAND, &run.return_code, &result);
    std::fflush(stdout);
    if (result.strptr != nullptr) RexxFreeMemory(result.strptr);
    return run;
}

bool RunProfile(const std::string& file) {
    const ProgramRun run = RunProgram(file);
    if (run.interpreter_result != 0) {
        PrintLine("profile %s failed: interpreter error %ld", file.c_str(),
                  static_cast<long>(run.interpreter_result));
        return false;
    }
    PrintLine("profile %s returned %d", file.c_str(), run.return_code);
    return run.return_code == 0;
}

bool StartProfileThread(const std::string& file) {
    auto* copy = new std::string(file);
    TID tid = 0;
    if (DosCreateThread(&tid, ProfileThread, reinterpret_cast<ULONG>(copy), CREATE_READY,
                        PROFILE_STACK_BYTES) != NO_ERROR) {
        delete copy;
        return false;
    }
    return true;
}

bool ProfileThreadsFailed() { return thread_failed.load(); }

}  // namespace host
