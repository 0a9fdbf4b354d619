// Printing the in-memory table and the targets.
#include "bench/result_table.h"

#include <cstdio>

namespace bench {
namespace {

// A target: our row's speed over the zlib reference of its kind, at least `needed`.
struct SpeedTarget {
    const char* operation;
    double needed;
    const char* what;
};

constexpr SpeedTarget SPEED_TARGETS[] = {
    {"brima CompressStream binary 4096", 1.0, "CompressStream binary >= zlib deflate -6"},
    {"brima CompressStream text 4096", 1.0, "CompressStream text   >= zlib deflate -6"},
    {"brima DecompressStream binary 4096", 2.0, "DecompressStream binary >= 2x zlib inflate"},
    {"brima DecompressStream text 4096", 2.0, "DecompressStream text   >= 2x zlib inflate"},
    {"brima Crc32Update", 2.0, "Crc32Update >= 2x zlib crc32"},
};

const char* CheckText(const Row& r) { return r.verified ? "ok" : "WRONG"; }

}  // namespace

void PrintInMemoryTable(const std::vector<Row>& rows) {
    std::printf("%-7s %-44s %9s %7s %4s %7s %7s %s\n", "corpus", "operation", "MB/s", "spread",
                "reps", "size", "x zlib", "check");
    std::string last_corpus;
    for (const Row& r : rows) {
        if (!last_corpus.empty() && r.corpus != last_corpus) std::printf("\n");
        last_corpus = r.corpus;
        char size[16] = "";
        if (r.size_percent >= 0) std::snprintf(size, sizeof size, "%.1f%%", r.size_percent);
        char spread[16] = "-";
        if (r.repetitions > 1) std::snprintf(spread, sizeof spread, "%.1f%%", r.spread_percent);
        std::printf("%-7s %-44s %9.1f %7s %4d %7s %7.2f %s\n", r.corpus.c_str(),
                    (std::string(r.ours ? "* " : "  ") + r.operation).c_str(),
                    r.megabytes_per_second, spread, r.repetitions, size, r.vs_zlib, CheckText(r));
    }
    std::printf(
        "\n* ours. MB/s: decimal megabytes of uncompressed data per second, best repetition;\n"
        "spread: (slowest - fastest) / fastest; size: compressed / uncompressed; x zlib: MB/s over\n"
        "zlib deflate -6 (compressors), zlib inflate (decompressors) or zlib crc32 (checksums) on\n"
        "the same corpus; check: every stream restored byte-identical, every CRC equal to zlib's.\n");
}

void PrintSpeedTargets(const std::vector<Row>& rows, const std::string& corpus) {
    std::printf("\ntargets on the %s corpus:\n", corpus.c_str());
    for (const SpeedTarget& t : SPEED_TARGETS) {
        const Row* found = nullptr;
        for (const Row& r : rows)
            if (r.corpus == corpus && r.operation == t.operation) found = &r;
        if (!found) {
            std::printf("  %-44s not measured\n", t.what);
            continue;
        }
        const double got = found->vs_zlib;
        if (got >= t.needed)
            std::printf("  %-44s %5.2fx  met\n", t.what, got);
        else
            std::printf("  %-44s %5.2fx  MISSED by %.0f%%\n", t.what, got,
                        100.0 * (t.needed - got) / t.needed);
    }
}

}  // namespace bench
