// SPDX-License-Identifier: MIT
// What one run of `brima` was asked to do, read from its arguments with getopt_long.
//
//   brima [OPTION]... [FILE]...
//
// Short options bundle (-dc), options may stand anywhere among the files, "--" ends them and
// "-" names standard input. Every value is checked here, before any file is opened: a usage
// error leaves `error` set (what is wrong, without the program name) and nothing else counts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "brima/engine/brima_engine.h"

namespace brima::cli {

// What each FILE is turned into.
enum class Action { COMPRESS, DECOMPRESS, TEST, LIST, CRC };
// What the run prints about itself instead of working.
enum class Info { NONE, HELP, VERSION };

inline constexpr const char* DEFAULT_SUFFIX = ".cmp";
inline constexpr const char* STANDARD_STREAM = "-";
// -T: more workers than this would only wait on each other.
inline constexpr unsigned MAX_THREADS = 256;

struct Options {
    Info info = Info::NONE;
    Action action = Action::COMPRESS;
    bool to_stdout = false;            // -c: every result goes to standard output
    std::string output;                // -o FILE: the one input's result goes there ("" none)
    bool force = false;                // -f: overwrite, and write compressed data to a terminal
    bool remove_source = false;        // --rm (cleared by -k, the default)
    bool recursive = false;            // -r: a FOLDER stands for the files below it
    int verbosity = 1;                 // 0 with -q, 2 with -v
    bool with_header = true;           // -n clears it
    uint32_t mode = brima::MODE_TEXT;  // -b: MODE_BINARY
    bool mode_given = false;           // -b was given (else levels 7-9 choose the mode)
    uint32_t dict_size = 4096;         // -D: 1024, 2048 or 4096
    bool dict_given = false;           // -D was given (else levels 7-9 choose the size)
    uint32_t level = brima::LEVEL_DEFAULT;  // -1..-9 (--fast -1, --best -9)
    std::string suffix = DEFAULT_SUFFIX;
    unsigned threads = 1;            // -T: files worked on at once, or threads on one file
    bool threads_given = false;      // -T was given (else a large single file uses every core)
    std::vector<std::string> files;  // empty: standard input
    std::string error;               // non-empty: a usage error
};

Options ParseOptions(int argc, char** argv);

// The open descriptor that an output name stands for: 1 for "-" and /dev/stdout, 2 for
// /dev/stderr, N for /dev/fd/N; -1 for the name of a file.
int OutputDescriptor(std::string_view name);

// Whether the result of `file` goes to standard output: -c, -o - (or /dev/stdout), or standard
// input without -o.
inline bool ResultToStandardOutput(const Options& o, const std::string& file) {
    return o.to_stdout || OutputDescriptor(o.output) == 1 ||
           (file == STANDARD_STREAM && o.output.empty());
}

}  // namespace brima::cli
