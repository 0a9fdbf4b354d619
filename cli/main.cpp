// SPDX-License-Identifier: MIT
// brima: the command-line front end of the BRIMA compression engine. It reads its options,
// refuses what cannot be right before any file is opened, works on the files and exits with
// gzip's statuses (report.h); see usage.cpp and brima.1.
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/input.h"
#include "cli/options.h"
#include "cli/progress.h"
#include "cli/report.h"
#include "cli/run.h"
#include "cli/safe_output.h"
#include "cli/usage.h"

namespace {

using namespace brima::cli;

bool ReadsStandardInput(const Options& o) {
    if (o.files.empty()) return true;
    for (const auto& file : o.files)
        if (file == STANDARD_STREAM) return true;
    return false;
}

bool WritesStandardOutput(const Options& o) {
    return o.to_stdout || OutputDescriptor(o.output) == 1 ||
           (o.output.empty() && ReadsStandardInput(o));
}

// Compressed data is neither written to nor read from a terminal unless -f: it is binary, and
// a terminal as input only means that the user forgot the file.
const char* TerminalRefusal(const Options& o) {
    if (o.force) return nullptr;
    if (o.action == Action::COMPRESS && WritesStandardOutput(o) && isatty(STDOUT_FILENO) == 1)
        return "compressed data not written to a terminal; use -f to force it";
    const bool reads_compressed = o.action != Action::COMPRESS && o.action != Action::CRC;
    if (reads_compressed && ReadsStandardInput(o) && isatty(STDIN_FILENO) == 1)
        return "compressed data not read from a terminal; use -f to force it";
    return nullptr;
}

// The subcommands of earlier versions (`brima compress IN OUT`) would now name files and do
// something else; when no file of that name exists the run is refused with the new form.
const char* OldFormRefusal(const Options& o) {
    if (o.files.empty()) return nullptr;
    const std::string& first = o.files[0];
    struct stat st {};
    if (stat(first.c_str(), &st) == 0) return nullptr;
    if (first == "compress") return "brima takes no subcommand: brima -o OUT IN compresses IN";
    if (first == "decompress") return "brima takes no subcommand: brima -d -o OUT IN restores IN";
    if (first == "crc") return "brima takes no subcommand: brima --crc FILE prints its CRC-32";
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    GuardStandardStreams();
    const Options o = ParseOptions(argc, argv);
    if (!o.error.empty()) {
        PrintUsageError(o.error);
        return STATUS_ERROR;
    }
    if (o.info != Info::NONE) {
        o.info == Info::HELP ? PrintHelp() : PrintVersion();
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? STATUS_OK : STATUS_ERROR;
    }
    if (const char* old_form = OldFormRefusal(o)) {
        PrintUsageError(old_form);
        return STATUS_ERROR;
    }
    if (const char* refusal = TerminalRefusal(o)) {
        std::fputs(MessageLine("", refusal).c_str(), stderr);
        return STATUS_ERROR;
    }
    PrepareSafeOutputs(WipeShownProgress);
    return RunFiles(o);
}
