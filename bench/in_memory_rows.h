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

// Whose a row is: ours (with the speed over zlib that we aim at, if any), a peer's, or the
// zlib row of its kind that the column "x zlib" divides by.
struct RowRole {
    bool ours = false;
    bool reference = false;
    double target_vs_zlib = 0;  // 0: no target
};
inline constexpr RowRole PEER = {false, false, 0};
inline constexpr RowRole ZLIB_REFERENCE = {false, true, 0};
inline constexpr RowRole OURS = {true, false, 0};
constexpr RowRole OursAiming(double target_vs_zlib) { return {true, false, target_vs_zlib}; }

struct Row {
    std::string corpus;
    std::string operation;
    RowKind kind = RowKind::COMPRESS;
    RowRole role;
    double megabytes_per_second = 0;  // of uncompressed data, best repetition
    double spread_percent = 0;
    int repetitions = 0;
    double size_percent = -1;    // compressed size / uncompressed size; compress rows only
    bool verified = false;       // round trip byte-identical, or checksum equal to zlib's
    double vs_zlib = 0;          // filled by AddZlibRatios
};

// All rows for one corpus. Progress goes to the standard error stream.
std::vector<Row> MeasureCorpus(const Corpus& corpus, const BenchOptions& options,
                               BrimaWorkAreas* work);

// The zlib row that r's speed is divided by, or null.
const Row* ZlibReferenceOf(const std::vector<Row>& rows, const Row& r);

// Sets vs_zlib of every row: its speed over the reference row of its corpus and kind
// (deflate -6 for compressors, inflate for decompressors, crc32 for checksums).
void AddZlibRatios(std::vector<Row>* rows);

}  // namespace bench
