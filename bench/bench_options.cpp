// SPDX-License-Identifier: MIT
// Command line of brima_bench.
#include "bench/bench_options.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string_view>

namespace bench {
namespace {

// Turns the command line of the benchmark into a BenchOptions. ParseBenchOptions fills a local
// copy that starts from the defaults in the header and hands it over once the whole line has been
// accepted, so a caller never sees half-parsed options. Corpus names are checked against
// CORPUS_NAMES while parsing, and Wants later answers from the list collected here.
constexpr const char* USAGE =
    "usage: brima_bench [--quick] [--no-files] [--parallel] [--reps N] [--corpus NAMES]\n"
    "                   [--scratch DIR]\n"
    "  --quick       end to end on 64 MiB, memory on 1, 16 and 64 MiB, runs on 256 MiB\n"
    "                (default 256 MiB; 1 MiB, 64 MiB and 1 GiB; 1 GiB); the in-memory\n"
    "                corpora stay at 32 MiB each\n"
    "  --no-files    only the in-memory table (no interpreter runs)\n"
    "  --parallel    only the parallel compressor and decompressor on one large file, beside\n"
    "                pigz, zstd (and cat for restoring), and the compressor on a run of zeros\n"
    "  --reps N      best of at most N repetitions in memory (default 5)\n"
    "  --corpus NAMES  only these in-memory corpora, comma-separated (text, binary, random,\n"
    "                acgt, pieces, 4k, 1b); the file runs are not affected\n"
    "  --scratch DIR where the file runs write their files (default: the build's bench/scratch)\n";

bool IsCorpusName(std::string_view name) {
    return std::find(std::begin(CORPUS_NAMES), std::end(CORPUS_NAMES), name) !=
           std::end(CORPUS_NAMES);
}

}  // namespace

// An empty list selects all corpora. The assert catches a misspelt name in the calling code, which
// would otherwise just leave its corpus out of the run.
bool BenchOptions::Wants(const std::string& corpus) const {
    assert(IsCorpusName(corpus));
    return corpora.empty() || std::find(corpora.begin(), corpora.end(), corpus) != corpora.end();
}

bool ParseBenchOptions(int argc, char** argv, BenchOptions* out) {
    BenchOptions o;
    o.scratch_dir = BENCH_SCRATCH_DIR;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--quick") {
            o.quick = true;
            // Later options are applied on top of these values, and none of the other options
            // touches the same fields, so --quick may stand anywhere on the line.
            o.end_to_end_bytes = 64 * MIB;
            o.file_repetitions = 2;
            o.memory_file_bytes = {1 * MIB, 16 * MIB, 64 * MIB};
            o.run_bytes = 256 * MIB;
        } else if (arg == "--parallel") {
            o.parallel_only = true;
        } else if (arg == "--no-files") {
            o.file_runs = false;
        } else if (arg == "--reps" && i + 1 < argc) {
            // atoi gives 0 for text that is not a number, so the test for less than 1 rejects that
            // too.
            o.max_repetitions = std::atoi(argv[++i]);
            if (o.max_repetitions < 1) {
                std::fputs(USAGE, stderr);
                return false;
            }
        } else if (arg == "--corpus" && i + 1 < argc) {
            const std::string_view names = argv[++i];
            // The loop also runs with at equal to the length, so an empty list or a trailing comma
            // yields an empty name, which is refused. For "text,4k" the comma is at 4 and gives
            // "text"; at becomes 5, no further comma is found, so the end 7 is used and gives
            // "4k"; at becomes 8 and the loop ends.
            for (std::size_t at = 0; at <= names.size();) {
                const std::size_t comma = std::min(names.find(',', at), names.size());
                const std::string name(names.substr(at, comma - at));
                if (!IsCorpusName(name)) {
                    std::fprintf(stderr, "brima_bench: no corpus named '%s'\n", name.c_str());
                    std::fputs(USAGE, stderr);
                    return false;
                }
                o.corpora.push_back(name);
                at = comma + 1;
            }
        } else if (arg == "--scratch" && i + 1 < argc) {
            o.scratch_dir = argv[++i];
        } else {
            // An option that lacks its value as the last argument also ends up here, because its
            // branch requires i + 1 < argc.
            std::fputs(USAGE, arg == "--help" ? stdout : stderr);
            return false;
        }
    }
    *out = o;
    return true;
}

}  // namespace bench
