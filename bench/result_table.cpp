// SPDX-License-Identifier: MIT
// Printing the in-memory table and the targets.
#include "bench/result_table.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "bench/in_memory_rows.h"

namespace bench {
namespace {

// No input compresses slower than this (MB/s).
constexpr double COMPRESS_FLOOR = 40.0;
// The cost of one call on the corpus of 1-byte pieces (microseconds).
constexpr double TINY_COMPRESS_CALL = 1.0;
// 0.05 microseconds is 50 nanoseconds a call.
constexpr double TINY_DECOMPRESS_CALL = 0.05;
// Compared for equality with Row::corpus, so it has to match the corpus name character for
// character.
constexpr const char* TINY_CORPUS = "1 B";
// Matched as a prefix, so rows with a label after the name are found as well.
constexpr const char* MAIN_OPERATION_PREFIX = "brima CompressStream";
constexpr const char* AIM_CORPUS = "text";
// The file path's rows and the in-memory rows they are held against, and the share aimed at.
constexpr const char* FILE_COMPRESS = "brima file job compress";
// The text after this prefix is carried over to MEMORY_RESTORE to find the partner row, so both
// names must be followed by the same label.
constexpr const char* FILE_RESTORE = "brima file job restore";
constexpr const char* MEMORY_COMPRESS = "brima CompressStream";
constexpr const char* MEMORY_RESTORE = "brima DecompressStream";
constexpr double FILE_COMPRESS_SHARE = 0.95;
// A restore row at 850 MB/s just meets this against 1000 MB/s in memory.
constexpr double FILE_RESTORE_SHARE = 0.85;
constexpr const char* AIM_ROW = "zstd decompress (of -3)";
// The corpora whose rows have a target over libdeflate: text, binary, and many small files.
constexpr const char* TARGET_CORPORA[] = {"text", "binary", "pieces", "4 KiB"};

// A target of 0 or less means the row has none. Checksum rows are left out whatever their target,
// and so are corpora outside the list, even when a target is set.
bool HasRatioTarget(const Row& r) {
    if (r.role.target <= 0 || r.kind == RowKind::CHECKSUM) return false;
    for (const char* c : TARGET_CORPORA)
        if (r.corpus == c) return true;
    return false;
}

const char* CheckText(const Row& r) { return r.verified ? "ok" : "WRONG"; }

// rfind with position 0 can match only at the start, so it doesn't search the rest of the string.
bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Equality meets the target in both directions. The result is only printed; nothing is returned,
// so a miss doesn't stop the run.
void PrintVerdict(const std::string& what, double got, double needed, bool at_most) {
    const bool met = at_most ? got <= needed : got >= needed;
    if (met)
        std::printf("  %-72s %8.3g  met\n", what.c_str(), got);
    else
        std::printf("  %-72s %8.3g  MISSED\n", what.c_str(), got);
}

// Level 1 against libdeflate's fastest, and its size against the default level's.
constexpr const char* FASTEST_PEER = "libdeflate -1";
constexpr double FASTEST_SPEED_TARGET = 1.0;
// Level 1 may be up to 15% larger than the default level: sizes of 40% and 36% give 1.11, which is
// met.
constexpr double FASTEST_SIZE_LIMIT = 1.15;
constexpr const char* LEVEL_TARGET_CORPORA[] = {"text", "binary"};
// Two levels that do the same work on a corpus (random bytes, where no level finds a match)
// differ in speed by the machine's noise alone: a level within this share of the one above
// counts as no slower.
constexpr double LEVEL_SPEED_NOISE = 0.03;
// The peers' compressor rows shown in the level table.
constexpr const char* PEER_PREFIXES[] = {"libdeflate -", "zlib deflate -", "zstd -", "lz4"};

// Both names must match exactly, and the first match wins. The pointer refers into rows, so it
// holds only while that vector is left unchanged; null means the row wasn't measured.
const Row* FindRow(const std::vector<Row>& rows, const std::string& corpus,
                   const std::string& operation) {
    for (const Row& r : rows)
        if (r.corpus == corpus && r.operation == operation) return &r;
    return nullptr;
}

// The kind is tested first because a peer's decompressor could share a prefix with its compressor.
bool IsPeerCompressor(const Row& r) {
    if (r.kind != RowKind::COMPRESS || r.role.ours) return false;
    for (const char* prefix : PEER_PREFIXES)
        if (StartsWith(r.operation, prefix)) return true;
    return false;
}

}  // namespace

// Works in two passes over the same corpora: first the figures, our levels in ascending order and
// then the peers in row order, followed by the checks between neighbouring levels. Level 1's own
// targets come last and use their own list of corpora.
void PrintLevelTable(const std::vector<Row>& rows) {
    std::vector<std::string> corpora;
    // A row for the lowest level marks a corpus as measured by level. The order of rows is kept,
    // and a corpus is listed once for each such row.
    for (const Row& r : rows)
        if (r.operation == LevelOperation(brima::LEVEL_LOWEST)) corpora.push_back(r.corpus);
    // A run without level rows prints neither the table nor its checks.
    if (corpora.empty()) return;
    std::printf(
        "\nlevels (in memory, the same rounds as the table above; our levels in binary "
        "mode on the programs, text mode on the rest, dictionary 4096):\n");
    std::printf("%-7s %-20s %8s %7s %9s %s\n", "corpus", "compressor", "MB/s", "size", "x ldefl-1",
                "check");
    for (const std::string& corpus : corpora) {
        const Row* fastest_peer = FindRow(rows, corpus, FASTEST_PEER);
        auto print = [&](const Row& r) {
            char ratio[16] = "-";
            // Without a usable libdeflate -1 row the column keeps its "-" and nothing is divided
            // by zero. Otherwise 300 MB/s against 240 prints 1.25.
            if (fastest_peer && fastest_peer->megabytes_per_second > 0)
                std::snprintf(ratio, sizeof ratio, "%.2f",
                              r.megabytes_per_second / fastest_peer->megabytes_per_second);
            std::printf("%-7s %-20s %8.1f %6.1f%% %9s %s\n", corpus.c_str(),
                        (std::string(r.role.ours ? "* " : "  ") + r.operation).c_str(),
                        r.megabytes_per_second, r.size_percent, ratio, CheckText(r));
        };
        // Levels without a row are passed over, so a partial run still prints.
        for (uint32_t level = brima::LEVEL_LOWEST; level <= brima::LEVEL_HIGHEST; ++level)
            if (const Row* r = FindRow(rows, corpus, LevelOperation(level))) print(*r);
        for (const Row& r : rows)
            if (r.corpus == corpus && IsPeerCompressor(r)) print(r);
        std::printf("\n");
    }
    std::printf("x ldefl-1: MB/s over libdeflate -1 on the same corpus.\n");
    std::printf(
        "\nlevel checks (each level no slower than the one above, no larger than the one "
        "below; level 1's targets):\n");
    for (const std::string& corpus : corpora) {
        // Stops one short of the highest level, since each step compares a level with the next one
        // up.
        for (uint32_t level = brima::LEVEL_LOWEST; level < brima::LEVEL_HIGHEST; ++level) {
            const Row* lower = FindRow(rows, corpus, LevelOperation(level));
            const Row* upper = FindRow(rows, corpus, LevelOperation(level + 1));
            // Both divisors are checked here: the upper level's speed and the lower level's size.
            // A pair lacking either row gets no verdict at all, rather than a miss.
            if (!lower || !upper || upper->megabytes_per_second <= 0 || lower->size_percent <= 0)
                continue;
            char what[160];
            std::snprintf(what, sizeof what, "%s: -%u speed / -%u speed >= %g (noise)",
                          corpus.c_str(), level, level + 1, 1.0 - LEVEL_SPEED_NOISE);
            // Speeds of 97.5 and 100 MB/s give 0.975, which passes the 0.97 limit; 96 MB/s would
            // miss it.
            PrintVerdict(what, lower->megabytes_per_second / upper->megabytes_per_second,
                         1.0 - LEVEL_SPEED_NOISE, false);
            std::snprintf(what, sizeof what, "%s: -%u size / -%u size <= 1", corpus.c_str(),
                          level + 1, level);
            // Size gets no allowance for noise, unlike speed: the higher level may equal the lower
            // one but not exceed it.
            PrintVerdict(what, upper->size_percent / lower->size_percent, 1.0, true);
        }
    }
    for (const char* corpus : LEVEL_TARGET_CORPORA) {
        const Row* fastest = FindRow(rows, corpus, LevelOperation(brima::LEVEL_LOWEST));
        const Row* normal = FindRow(rows, corpus, LevelOperation(brima::LEVEL_DEFAULT));
        const Row* peer = FindRow(rows, corpus, FASTEST_PEER);
        // These corpora come from a fixed list, not from the rows, so one that wasn't measured has
        // to be skipped here.
        if (!fastest) continue;
        char what[160];
        // The speed and size checks stand apart: a missing peer row drops only the first, a
        // missing default level only the second.
        if (peer && peer->megabytes_per_second > 0) {
            std::snprintf(what, sizeof what, "%s: -1 >= %gx %s", corpus, FASTEST_SPEED_TARGET,
                          FASTEST_PEER);
            PrintVerdict(what, fastest->megabytes_per_second / peer->megabytes_per_second,
                         FASTEST_SPEED_TARGET, false);
        }
        if (normal && normal->size_percent > 0) {
            std::snprintf(what, sizeof what, "%s: -1 size / -6 size <= %g", corpus,
                          FASTEST_SIZE_LIMIT);
            PrintVerdict(what, fastest->size_percent / normal->size_percent, FASTEST_SIZE_LIMIT,
                         true);
        }
    }
}

// Optional columns are built as text first, so a value that doesn't apply shows as a dash or a
// blank and the columns stay aligned.
void PrintInMemoryTable(const std::vector<Row>& rows) {
    std::printf("%-7s %-44s %8s %8s %7s %4s %7s %7s %s\n", "corpus", "operation", "MB/s", "us/call",
                "spread", "reps", "size", "x ldefl", "check");
    std::string last_corpus;
    for (const Row& r : rows) {
        // The blank line comes at each change of corpus, so rows must arrive grouped by corpus to
        // print as one block each.
        if (!last_corpus.empty() && r.corpus != last_corpus) std::printf("\n");
        last_corpus = r.corpus;
        char size[16] = "";
        // A negative size means the column doesn't apply and is left blank; 0 is a real value and
        // prints as 0.0%.
        if (r.size_percent >= 0) std::snprintf(size, sizeof size, "%.1f%%", r.size_percent);
        char spread[16] = "-";
        // A single repetition has no spread to show, and a printed 0.0% would look like a
        // perfectly steady one.
        if (r.repetitions > 1) std::snprintf(spread, sizeof spread, "%.1f%%", r.spread_percent);
        char per_call[16] = "-";
        if (r.microseconds_per_call > 0)
            std::snprintf(per_call, sizeof per_call, "%.3g", r.microseconds_per_call);
        char ratio[16] = "-";
        if (r.vs_reference > 0) std::snprintf(ratio, sizeof ratio, "%.2f", r.vs_reference);
        std::printf("%-7s %-44s %8.1f %8s %7s %4d %7s %7s %s\n", r.corpus.c_str(),
                    (std::string(r.role.ours ? "* " : "  ") + r.operation).c_str(),
                    r.megabytes_per_second, per_call, spread, r.repetitions, size, ratio,
                    CheckText(r));
    }
    std::printf(
        "\n* ours. MB/s: decimal megabytes of uncompressed data per second, best repetition;\n"
        "us/call: the best repetition's time over its calls (one per piece); spread: (slowest - fastest) / fastest; size: compressed / uncompressed;\n"
        "x ldefl: MB/s over libdeflate -6 (compressors), libdeflate's decompressor or its crc32\n"
        "on the same corpus, measured in the same rounds; check: every stream restored\n"
        "byte-identical, every CRC equal to zlib's.\n");
}

// Prints four groups of verdicts and one aim, each from its own pass over the rows: ratios to a
// reference, the compression floor, the cost of tiny calls, the file path against memory, and
// restoring against zstd. A row may appear in several groups.
void PrintSpeedTargets(const std::vector<Row>& rows) {
    std::printf("\ntargets (ratios to libdeflate in this run; MB/s; microseconds a call):\n");
    for (const Row& r : rows) {
        if (!HasRatioTarget(r)) continue;
        const Row* ref = ReferenceOf(rows, r);
        char what[160];
        // Adding 6 drops the leading "brima ", so an operation reaching this point needs at least
        // six characters. The reference's name is cut at " (", which would turn "zstd decompress
        // (of -3)" into "zstd decompress"; without a parenthesis, find gives npos and the whole
        // name stays. The temporary substring lives until snprintf returns, so its c_str() is
        // valid here.
        std::snprintf(what, sizeof what, "%s: %s >= %gx %s", r.corpus.c_str(),
                      r.operation.c_str() + 6, r.role.target,
                      ref ? ref->operation.substr(0, ref->operation.find(" (")).c_str() : "-");
        PrintVerdict(what, r.vs_reference, r.role.target, false);
    }
    for (const Row& r : rows) {
        // The floor applies to rows that carry a ratio target, on any corpus but the 1-byte one,
        // where call overhead dominates and a limit per call is used instead.
        if (!r.role.ours || !StartsWith(r.operation, MAIN_OPERATION_PREFIX) ||
            r.corpus == TINY_CORPUS || r.role.target <= 0)
            continue;
        char what[160];
        std::snprintf(what, sizeof what, "%s: %s >= %.0f MB/s", r.corpus.c_str(),
                      r.operation.c_str() + 6, COMPRESS_FLOOR);
        PrintVerdict(what, r.megabytes_per_second, COMPRESS_FLOOR, false);
    }
    for (const Row& r : rows) {
        if (!r.role.ours || r.corpus != TINY_CORPUS) continue;
        // Any row of ours here that isn't a compressor is held to the decompression limit.
        const bool compress = r.kind == RowKind::COMPRESS;
        const double limit = compress ? TINY_COMPRESS_CALL : TINY_DECOMPRESS_CALL;
        char what[160];
        std::snprintf(what, sizeof what, "%s: %s <= %g us a call", r.corpus.c_str(),
                      r.operation.c_str() + 6, limit);
        PrintVerdict(what, r.microseconds_per_call, limit, true);
    }
    // The file path against the in-memory call on the same corpus, in the same rounds.
    for (const Row& r : rows) {
        if (!StartsWith(r.operation, FILE_COMPRESS) && !StartsWith(r.operation, FILE_RESTORE))
            continue;
        const bool compress = StartsWith(r.operation, FILE_COMPRESS);
        // What follows the prefix is the row's label. With a label of " -6", "brima file job
        // compress -6" is held against "brima CompressStream -6".
        const std::string label =
            r.operation.substr(compress ? std::strlen(FILE_COMPRESS) : std::strlen(FILE_RESTORE));
        const std::string memory = (compress ? MEMORY_COMPRESS : MEMORY_RESTORE) + label;
        for (const Row& m : rows) {
            // A partner must have the same corpus and a nonzero speed, as it becomes the divisor.
            // A file row without one prints nothing.
            if (m.corpus != r.corpus || m.operation != memory || m.megabytes_per_second <= 0)
                continue;
            const double needed = compress ? FILE_COMPRESS_SHARE : FILE_RESTORE_SHARE;
            char what[160];
            std::snprintf(what, sizeof what, "%s: %s >= %.0f%% of %s", r.corpus.c_str(),
                          r.operation.c_str() + 6, 100 * needed, m.operation.c_str() + 6);
            PrintVerdict(what, r.megabytes_per_second / m.megabytes_per_second, needed, false);
        }
    }
    const Row* aim = nullptr;
    // There is no early exit, so the last matching row would be used if several matched.
    for (const Row& r : rows)
        if (r.corpus == AIM_CORPUS && r.operation == AIM_ROW) aim = &r;
    for (const Row& r : rows) {
        // Without the zstd row aim stays null and no aim line is printed. The prefix match gives
        // each labelled DecompressStream row on this corpus its own verdict.
        if (!aim || r.corpus != AIM_CORPUS || !StartsWith(r.operation, MEMORY_RESTORE)) continue;
        char what[160];
        std::snprintf(what, sizeof what, "%s: %s >= 1x %s (aim)", r.corpus.c_str(),
                      r.operation.c_str() + 6, AIM_ROW);
        PrintVerdict(what, r.megabytes_per_second / aim->megabytes_per_second, 1.0, false);
    }
}

}  // namespace bench
