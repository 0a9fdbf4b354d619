// SPDX-License-Identifier: MIT
// Running one program as a child and measuring it from outside: wall time from start to exit,
// and the child's peak resident size as the kernel counts it (ru_maxrss from wait4), so the
// interpreter, our library and every buffer they hold are in the figure.
//
// A process started straight from the benchmark would inherit the benchmark's own high-water
// mark (hundreds of MiB of corpora) into its ru_maxrss, across fork and exec alike. So each
// child is started by a small launcher, this program run afresh with --measure-child: it
// forks the child from its own few-MiB image, waits for it, and writes the figures to a report
// file that RunChild reads back.
#pragma once

#include <string>
#include <vector>

namespace bench {

struct ChildRun {
    bool started = false;
    int exit_code = -1;  // -1 when killed by a signal or not started
    double wall_seconds = 0;
    long peak_resident_kib = 0;
};

struct ChildCommand {
    std::vector<std::string> argv;
    std::string stdin_path;   // empty: inherit
    std::string stdout_path;  // empty: inherit; otherwise created or truncated
    std::vector<std::string> environment_overrides;  // "NAME=value", replacing any NAME
};

ChildRun RunChild(const ChildCommand& command);

// The launcher: true when argv asks for it, which main must check first.
bool IsMeasureChildCall(int argc, char** argv);
// Runs the launcher and returns its exit code.
int MeasureChildMain(int argc, char** argv);

}  // namespace bench
