// SPDX-License-Identifier: MIT
// The scripted host's listeners for program output and running macros.
#include "host/scripted/output_printer.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <set>
#include <utility>
#include <mutex>
#include <string>

#include "host/editor_windows.h"
#include "host/host_output.h"
#include "host/profile_runner.h"

namespace host {

namespace {

// Takes in macro output, macro run counts and profile output through callbacks, prints them once
// printing is switched on, and lets a thread wait for them. The two macro callbacks record under
// the lock in Running() and then notify its condition variable, which makes the wait functions
// test their condition again. Profile output is printed only, so nothing can wait for it.
std::atomic<bool> printing{false};

struct RunningMacros {
    std::mutex lock;
    std::condition_variable changed;
    std::map<HWND, ULONG> by_frame;
    // Lines are added and never removed, so a wait for a line said before the wait began succeeds
    // at once; a repeated line is kept once.
    std::set<std::pair<HWND, std::string>> said;
};

RunningMacros& Running() {
    static RunningMacros running;
    return running;
}

const char* KindWord(bool error) { return error ? "error" : "output"; }

void OnMacroOutput(HWND frame, const lumarex::MacroOutput& output) {
    if (output.kind == lumarex::MacroOutputKind::SAY) {
        {
            std::lock_guard guard(Running().lock);
            Running().said.emplace(frame, std::string(output.text, output.length));
        }
        // Notified after the lock is released, so a woken waiter can take it straight away.
        Running().changed.notify_all();
    }
    if (!printing.load()) return;
    PrintLine("frame %d %s from \"%s\" \"%s\": %.*s", FrameNumber(frame),
              KindWord(output.kind == lumarex::MacroOutputKind::ERROR), output.menuTitle,
              output.itemText, static_cast<int>(output.length), output.text);
}

void OnMacroRuns(HWND frame, ULONG count) {
    {
        std::lock_guard guard(Running().lock);
        Running().by_frame[frame] = count;
    }
    Running().changed.notify_all();
    if (printing.load()) PrintLine("frame %d macros running: %lu", FrameNumber(frame), count);
}

void OnProfileOutput(const std::string& file, rexx::OutputKind kind, std::string_view line) {
    if (!printing.load()) return;
    // The precision bounds the print, as a string_view need not end in NUL.
    PrintLine("profile %s %s: %.*s", file.c_str(), KindWord(kind == rexx::OutputKind::TRACE),
              static_cast<int>(line.size()), line.data());
}

}  // namespace

void ListenToPrograms(FrameSetup& setup) {
    setup.macro_output = OnMacroOutput;
    setup.macro_runs = OnMacroRuns;
    SetProfileOutputListener(OnProfileOutput);
}

void PrintProgramOutput() { printing.store(true); }

bool WaitForRunningMacros(HWND frame, ULONG count, int seconds) {
    std::unique_lock guard(Running().lock);
    // The condition is tested under the lock before the first sleep, so a change made earlier is
    // not missed. It sees the latest count only.
    return Running().changed.wait_for(guard, std::chrono::seconds(seconds), [&] {
        auto found = Running().by_frame.find(frame);
        // A frame with no report yet counts as 0, so waiting for 0 on it returns true at once.
        return (found != Running().by_frame.end() ? found->second : 0) == count;
    });
}

bool WaitForSaidLine(HWND frame, const std::string& line, int seconds) {
    std::unique_lock guard(Running().lock);
    return Running().changed.wait_for(guard, std::chrono::seconds(seconds), [&] {
        return Running().said.count({frame, line}) != 0;
    });
}

}  // namespace host
