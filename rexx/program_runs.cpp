// SPDX-License-Identifier: MIT
// Watched programs: one exit handler, registered on each thread that starts one, for the
// interpreter's output (RXSIO), start (RXINI) and end (RXTER); the table of running programs
// by group; and the halt signal's handler.
//
// The running program of a thread is `current`, the thread's own. The exit handler and the
// signal handler run on that thread, so they read it without a lock. Its flags are
// sig_atomic_t, written by the thread and by the signal handler that interrupts it.
//
// The table holds each running program's thread. A program is in it from before its RexxStart
// until after it returns, and HaltPrograms signals threads with the table's lock held, so a
// signal never goes to a thread that has ended (its record is taken out, under the lock,
// before the thread can end).
#include "rexx/program_runs.h"

#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <list>
#include <mutex>
#include <string>

namespace rexx {

namespace {

constexpr const char* EXIT_NAME = "REXXPROCESS_WATCH";
constexpr const char* ERROR_TEXT_PROGRAM =
    "/* the interpreter's text for an error */ return errortext(arg(1))";

struct Watched {
    const ProgramWatch* watch = nullptr;
    volatile std::sig_atomic_t started = 0;       // between the interpreter's start and end exits
    volatile std::sig_atomic_t halt_pending = 0;  // a halt came before the start
    bool saw_trace = false;                       // an error or trace line reached the listener
};

thread_local Watched* current = nullptr;

struct RunRecord {
    std::uintptr_t group;
    pthread_t thread;
};

struct RunTable {
    std::mutex lock;
    std::list<RunRecord> runs;
};

std::size_t CountGroup(const RunTable& table, std::uintptr_t group) {
    std::size_t count = 0;
    for (const RunRecord& run : table.runs)
        if (run.group == group) ++count;
    return count;
}

// Under the table's lock.
void TellRuns(const RunTable& table, const ProgramWatch& watch) {
    if (watch.runs_changed != nullptr)
        watch.runs_changed(watch.runs_context, CountGroup(table, watch.group));
}

RunTable& Runs() {
    static RunTable table;
    return table;
}

int HaltSignal() { return SIGRTMIN + HALT_SIGNAL_OFFSET; }

// The interpreter's halt call, made on the program's own thread (it acts on the calling
// thread's programs whatever process and thread it is given).
void HaltThisThread() {
    RexxSetHalt(static_cast<LONG>(getpid()), static_cast<LONG>(syscall(SYS_gettid)));
}

void OnHaltSignal(int) {
    const int saved_errno = errno;
    if (Watched* run = current) {
        if (run->started)
            HaltThisThread();
        else
            run->halt_pending = 1;
    }
    errno = saved_errno;
}

void InstallHaltHandler() {
    static std::once_flag installed;
    std::call_once(installed, [] {
        struct sigaction action {};
        action.sa_handler = OnHaltSignal;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        sigaction(HaltSignal(), &action, nullptr);
    });
}

void Tell(Watched& run, OutputKind kind, std::string_view line) {
    if (kind == OutputKind::TRACE) run.saw_trace = true;
    const OutputListener& listener = run.watch->output;
    if (listener.write != nullptr) listener.write(listener.context, kind, line);
}

std::string_view TextOf(const RXSTRING& text) {
    return text.strptr != nullptr ? std::string_view(text.strptr, text.strlength)
                                  : std::string_view();
}

LONG APIENTRY WatchExit(LONG function, LONG subfunction, PEXIT parameters) {
    Watched* run = current;
    if (run == nullptr) return RXEXIT_NOT_HANDLED;
    switch (function) {
        case RXINI:
            run->started = 1;
            if (run->halt_pending) {
                run->halt_pending = 0;
                HaltThisThread();
            }
            break;
        case RXTER: run->started = 0; break;
        case RXSIO:
            if (subfunction == RXSIOSAY)
                Tell(*run, OutputKind::SAY,
                     TextOf(reinterpret_cast<RXSIOSAY_PARM*>(parameters)->rxsio_string));
            else if (subfunction == RXSIOTRC)
                Tell(*run, OutputKind::TRACE,
                     TextOf(reinterpret_cast<RXSIOTRC_PARM*>(parameters)->rxsio_string));
            break;
        default: break;
    }
    return RXEXIT_NOT_HANDLED;  // the interpreter writes the lines as it always does
}

// "Error N running "NAME": TEXT", for an error that the interpreter reported only on the
// standard error. Empty when its text cannot be had.
std::string ErrorLine(long error, PCSZ name) {
    const std::string number = std::to_string(error);
    RXSTRING argument;
    argument.strptr = const_cast<char*>(number.c_str());
    argument.strlength = number.size();
    RXSTRING instore[2];
    instore[0].strptr = const_cast<char*>(ERROR_TEXT_PROGRAM);
    instore[0].strlength = std::strlen(ERROR_TEXT_PROGRAM);
    instore[1].strptr = nullptr;
    instore[1].strlength = 0;
    RXSTRING result;
    result.strptr = nullptr;
    result.strlength = 0;
    SHORT return_code = 0;
    const APIRET rc = RexxStart(1, &argument, "ERRORTEXT", instore, COMMAND_ENVIRONMENT, RXFUNCTION,
                                nullptr, &return_code, &result);
    std::string text(TextOf(result));
    if (instore[1].strptr != nullptr) RexxFreeMemory(instore[1].strptr);
    if (result.strptr != nullptr) RexxFreeMemory(result.strptr);
    if (rc != 0) return {};
    return "Error " + number + " running \"" + (name != nullptr ? name : "") + "\": " + text;
}

}  // namespace

APIRET StartWatchedProgram(const ProgramWatch& watch, LONG argc, PRXSTRING argv, PCSZ name,
                           PRXSTRING instore, PCSZ environment, LONG call_type, PSHORT return_code,
                           PRXSTRING result) noexcept {
    InstallHaltHandler();
    RexxRegisterExitExe(EXIT_NAME, reinterpret_cast<RexxExitHandler*>(WatchExit),
                        nullptr);  // once a thread
    char exit_name[32];
    std::strncpy(exit_name, EXIT_NAME, sizeof exit_name - 1);
    exit_name[sizeof exit_name - 1] = '\0';
    RXSYSEXIT exits[] = {
        {exit_name, RXSIO}, {exit_name, RXINI}, {exit_name, RXTER}, {nullptr, RXENDLST}};

    Watched run;
    run.watch = &watch;
    Watched* outer = current;
    current = &run;
    std::list<RunRecord>::iterator record;
    bool listed = false;
    try {
        std::lock_guard guard(Runs().lock);
        record = Runs().runs.insert(Runs().runs.end(), RunRecord{watch.group, pthread_self()});
        listed = true;
        TellRuns(Runs(), watch);
    } catch (...) {
        // No memory for the record: the program runs, but cannot be halted.
    }
    const APIRET answer =
        StartProgram(argc, argv, name, instore, environment, call_type, exits, return_code, result);
    if (listed) {
        std::lock_guard guard(Runs().lock);
        Runs().runs.erase(record);
        TellRuns(Runs(), watch);
    }
    const long error = -static_cast<long>(answer);
    if (error > 0 && !run.saw_trace && !ProgramNotStarted(answer)) {
        try {
            const std::string line = ErrorLine(error, name);
            if (!line.empty()) Tell(run, OutputKind::TRACE, line);
        } catch (...) {
            // No memory for the line: the standard error has the interpreter's own.
        }
    }
    current = outer;
    return answer;
}

std::size_t HaltPrograms(std::uintptr_t group) noexcept {
    if (group == 0) return 0;
    InstallHaltHandler();
    std::size_t asked = 0;
    std::lock_guard guard(Runs().lock);
    for (const RunRecord& run : Runs().runs) {
        if (run.group != group) continue;
        if (pthread_kill(run.thread, HaltSignal()) == 0) ++asked;
    }
    return asked;
}

}  // namespace rexx
