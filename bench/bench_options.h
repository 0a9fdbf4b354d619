// SPDX-License-Identifier: MIT
// What one run of the benchmark measures and how big: the command line, and the sizes that
// follow from it. A full run (the default) uses a 256 MiB file end to end and a 1 GiB one for
// the memory figures; --quick keeps the same corpora and shrinks only the file runs.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

inline constexpr std::size_t MIB = std::size_t{1} << 20;

// The in-memory corpora by the names --corpus takes, in table order.
inline constexpr std::string_view CORPUS_NAMES[] = {"text",   "binary", "random", "acgt",
                                                    "pieces", "4k",     "1b"};

struct BenchOptions {
    bool quick = false;
    bool file_runs = true;                // end to end and memory through the interpreter
    bool parallel_only = false;           // only one large file on many cores
    std::size_t corpus_bytes = 32 * MIB;  // each of text, binary and random
    std::size_t acgt_bytes = 20 * 1000 * 1000;
    std::size_t pieces_bytes = 16 * MIB;          // of text, in pieces of 4 to 64 KiB
    std::size_t four_kib_pieces_bytes = 4 * MIB;  // of text, in pieces of 4 KiB
    std::size_t one_byte_pieces = 200000;         // of text, in pieces of 1 byte
    int max_repetitions = 5;                      // best of at most this many, in memory
    double row_budget_seconds = 4.0;  // after 3 repetitions, stop once a row took this long
    std::size_t end_to_end_bytes = 256 * MIB;
    std::size_t run_bytes = 1024 * MIB;  // the run of zeros of the run-length figures
    int file_repetitions = 3;
    std::vector<std::size_t> memory_file_bytes = {1 * MIB, 64 * MIB, 1024 * MIB};
    std::string scratch_dir;
    std::vector<std::string> corpora;  // --corpus: the in-memory corpora to run; empty: all

    // Whether the corpus of this name (one of CORPUS_NAMES) is to run.
    bool Wants(const std::string& corpus) const;
};

// Parses argv; on a bad or --help command line prints the usage and returns false.
bool ParseBenchOptions(int argc, char** argv, BenchOptions* out);

}  // namespace bench
