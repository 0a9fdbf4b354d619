// Printing the in-memory table and the targets.
#include "bench/result_table.h"

#include <cstdio>

namespace bench {
namespace {

const char* CheckText(const Row& r) { return r.verified ? "ok" : "WRONG"; }

std::string TimesText(double factor) {
    char text[16];
    std::snprintf(text, sizeof text, "%gx ", factor);
    return text;
}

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
                    (std::string(r.role.ours ? "* " : "  ") + r.operation).c_str(),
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
    for (const Row& r : rows) {
        if (r.corpus != corpus || r.role.target_vs_zlib <= 0) continue;
        const Row* ref = ZlibReferenceOf(rows, r);
        const std::string what = r.operation.substr(r.operation.find(' ') + 1) + " >= " +
                                 (r.role.target_vs_zlib == 1.0 ? "" : TimesText(r.role.target_vs_zlib)) +
                                 (ref ? ref->operation : "zlib");
        const double got = r.vs_zlib;
        if (got >= r.role.target_vs_zlib)
            std::printf("  %-56s %5.2fx  met\n", what.c_str(), got);
        else
            std::printf("  %-56s %5.2fx  MISSED by %.0f%%\n", what.c_str(), got,
                        100.0 * (r.role.target_vs_zlib - got) / r.role.target_vs_zlib);
    }
}

}  // namespace bench
