// SPDX-License-Identifier: MIT
// The in-memory measurements: for one corpus, every row of the table, ours and the peers',
// timed on the same bytes, each compressor's output restored and compared (untimed) so no
// figure comes from a codec that got the data wrong.
#pragma once

#include <string>
#include <vector>

#include "bench/bench_options.h"
#include "bench/brima_codec.h"
#include "bench/corpus.h"

namespace bench {

enum class RowKind { COMPRESS, DECOMPRESS, CHECKSUM };

// Whose a row is: ours (with the speed over the reference that we aim at, if any), a peer's,
// or the libdeflate row of its kind that the column "x ldefl" divides by.
struct RowRole {
    bool ours = false;
    bool reference = false;
    double target = 0;  // speed over the reference row aimed at; 0: no target
};
inline constexpr RowRole PEER = {false, false, 0};
inline constexpr RowRole REFERENCE = {false, true, 0};
inline constexpr RowRole OURS = {true, false, 0};
constexpr RowRole OursAiming(double target) { return {true, false, target}; }

struct Row {
    std::string corpus;
    std::string operation;
    RowKind kind = RowKind::COMPRESS;
    RowRole role;
    double megabytes_per_second = 0;   // of uncompressed data, best repetition
    double microseconds_per_call = 0;  // best repetition over its calls, for a corpus of pieces
    double spread_percent = 0;
    int repetitions = 0;
    double size_percent = -1;  // compressed size / uncompressed size; compress rows only
    bool verified = false;     // round trip byte-identical, or checksum equal to zlib's
    double vs_reference = 0;   // filled by AddReferenceRatios
};

// The operation name of our level row: "brima -1" to "brima -9".
inline std::string LevelOperation(uint32_t level) { return "brima -" + std::to_string(level); }

// All rows for one corpus. Progress goes to the standard error stream.
std::vector<Row> MeasureCorpus(const Corpus& corpus, const BenchOptions& options,
                               BrimaWorkAreas* work);

// The reference row that r's speed is divided by, or null.
const Row* ReferenceOf(const std::vector<Row>& rows, const Row& r);

// Sets vs_reference of every row: its speed over the reference row of its corpus and kind
// (libdeflate -6 for compressors, libdeflate's decompressor, libdeflate's crc32).
void AddReferenceRatios(std::vector<Row>* rows);

}  // namespace bench
