// SPDX-License-Identifier: MIT
// The launcher and its caller: posix_spawn of this program, fork and wait4 inside it.
#include "bench/child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string_view>

// Runs a command in two steps and brings its figures back through a temporary file. RunChild
// builds an argument list for this same program, spawns it and waits; the fresh copy lands in
// MeasureChildMain, which forks, redirects, executes the command, waits for it and writes one line
// of four numbers. RunChild reads that line in the same order, so the two formats must change
// together. If any step before the report fails, the line is absent and the ChildRun keeps its
// default of not started.
extern char** environ;

namespace bench {
namespace {

constexpr std::string_view MEASURE_CHILD = "--measure-child";
constexpr std::string_view STDIN_OPTION = "--stdin";
constexpr std::string_view STDOUT_OPTION = "--stdout";
constexpr std::string_view END_OF_OPTIONS = "--";

// The parent's environment with the overrides in place of the variables they name.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& overrides) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string var = *e;
        bool replaced = false;
        for (const auto& o : overrides) {
            const auto eq = o.find('=');
            // Compares up to and including the '=', so an override of PATH=... replaces PATH but
            // leaves PATHEXT alone. Each override must contain a '=', because the length compared
            // is taken from it.
            if (var.compare(0, eq + 1, o, 0, eq + 1) == 0) replaced = true;
        }
        if (!replaced) env.push_back(var);
    }
    env.insert(env.end(), overrides.begin(), overrides.end());
    return env;
}

// The pointers lead into the strings themselves, so the vector must neither change nor go away
// while they are in use. The closing null is what exec and spawn expect.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> p;
    for (auto& s : strings) p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}

std::string ThisProgram() {
    char path[4096];
    // readlink does not terminate the path, so the string is built from the returned length. On
    // failure the result is empty and the spawn in RunChild fails.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string();
}

bool Redirect(const char* path, int fd, int flags) {
    const int opened = open(path, flags, 0644);
    if (opened < 0) return false;
    // After dup2 the target descriptor refers to the file by itself, so the first descriptor can
    // be closed.
    const bool ok = dup2(opened, fd) >= 0;
    close(opened);
    return ok;
}

}  // namespace

ChildRun RunChild(const ChildCommand& command) {
    ChildRun run;
    char report[] = "/tmp/brima_bench_child_XXXXXX";
    // mkstemp creates the file under a unique name; only the name is needed, as the launcher opens
    // it again for writing.
    const int report_fd = mkstemp(report);
    if (report_fd < 0) return run;
    close(report_fd);

    std::vector<std::string> args = {ThisProgram(), std::string(MEASURE_CHILD), report};
    if (!command.stdin_path.empty())
        args.insert(args.end(), {std::string(STDIN_OPTION), command.stdin_path});
    if (!command.stdout_path.empty())
        args.insert(args.end(), {std::string(STDOUT_OPTION), command.stdout_path});
    args.emplace_back(END_OF_OPTIONS);
    args.insert(args.end(), command.argv.begin(), command.argv.end());
    std::vector<std::string> env = ChildEnvironment(command.environment_overrides);
    // Taken only after args and env are complete, since a later insertion could move the strings.
    std::vector<char*> argv = Pointers(args);
    std::vector<char*> envp = Pointers(env);

    pid_t pid = 0;
    int status = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) == 0) {
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
        std::ifstream in(report);
        int started = 0;
        // An empty report fails at the first number and leaves the defaults in place.
        if (in >> started >> run.exit_code >> run.wall_seconds >> run.peak_resident_kib)
            run.started = started != 0;
    }
    unlink(report);
    return run;
}

bool IsMeasureChildCall(int argc, char** argv) { return argc > 1 && argv[1] == MEASURE_CHILD; }

// argv: program --measure-child REPORT [--stdin P] [--stdout P] -- command...
int MeasureChildMain(int argc, char** argv) {
    if (argc < 4) return 2;
    const char* report = argv[2];
    const char* stdin_path = nullptr;
    const char* stdout_path = nullptr;
    int i = 3;
    // Options come in pairs, so i moves by two. With "--stdin P -- gzip -9" after the report path,
    // i goes from 3 to 5, finds the "--" there, and the command begins at argv[6].
    for (; i + 1 < argc && argv[i] != END_OF_OPTIONS; i += 2) {
        if (argv[i] == STDIN_OPTION)
            stdin_path = argv[i + 1];
        else if (argv[i] == STDOUT_OPTION)
            stdout_path = argv[i + 1];
        else
            return 2;
    }
    if (i >= argc || argv[i] != END_OF_OPTIONS || i + 1 >= argc) return 2;
    char** command = argv + i + 1;

    // The clock starts before the fork, so the wall time includes creating the process and loading
    // the program.
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        if ((stdin_path && !Redirect(stdin_path, STDIN_FILENO, O_RDONLY)) ||
            (stdout_path && !Redirect(stdout_path, STDOUT_FILENO, O_WRONLY | O_CREAT | O_TRUNC)))
            _exit(127);
        // execv does not search PATH, so the command must be given as a path. It returns only on
        // failure; the child then ends with 127, and the report says started with exit code 127.
        execv(command[0], command);
        _exit(127);
    }
    int started = pid > 0 ? 1 : 0, exit_code = -1, status = 0;
    struct rusage usage {};
    if (pid > 0) {
        while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {}
        // A child killed by a signal has no exit status, so exit_code stays -1.
        if (WIFEXITED(status)) exit_code = WEXITSTATUS(status);
    }
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::FILE* out = std::fopen(report, "w");
    if (!out) return 1;
    std::fprintf(out, "%d %d %.6f %ld\n", started, exit_code, wall, usage.ru_maxrss);
    std::fclose(out);
    return 0;
}

}  // namespace bench
