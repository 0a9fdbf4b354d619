// Timing every codec on one corpus.
#include "bench/in_memory_rows.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <span>

#include "bench/peer_codecs.h"
#include "bench/repeat_timing.h"

namespace bench {
namespace {

using Bytes = std::vector<uint8_t>;
using Input = std::span<const uint8_t>;
using CompressFn = std::function<std::size_t(Input, Bytes*)>;
using DecompressFn = std::function<std::size_t(Input, std::size_t, Bytes*)>;
using ChecksumFn = std::function<uint32_t(Input)>;

constexpr uint32_t OTHER_DICTIONARY_SIZES[] = {1024, 2048};
constexpr uint32_t MAIN_DICTIONARY_SIZE = 4096;
// What we aim at, as speed over zlib: deflate -6, inflate and crc32.
constexpr double COMPRESS_TARGET = 1.0;
constexpr double DECOMPRESS_TARGET = 2.0;
constexpr double CRC_TARGET = 2.0;

// Keeps a result alive so the optimiser cannot drop a checksum loop.
volatile uint32_t g_checksum_sink;

bool SameBytes(Input a, const Bytes& b, std::size_t b_size) {
    return a.size() == b_size && std::memcmp(a.data(), b.data(), b_size) == 0;
}

struct RowContext {
    const Corpus& corpus;
    RepeatPolicy policy;
    std::vector<Row>* rows;
};

Row& StartRow(const RowContext& ctx, const std::string& operation, RowKind kind, RowRole role) {
    std::fprintf(stderr, "  %-7s %s\n", ctx.corpus.name.c_str(), operation.c_str());
    Row r;
    r.corpus = ctx.corpus.name;
    r.operation = operation;
    r.kind = kind;
    r.role = role;
    ctx.rows->push_back(r);
    return ctx.rows->back();
}

void Record(Row* row, const Timing& t, double bytes) {
    row->megabytes_per_second = MegabytesPerSecond(bytes, t);
    row->spread_percent = SpreadPercent(t);
    row->repetitions = t.repetitions;
}

// Times compress; restores its output once, untimed, to check it. The stream stays in *stream.
void CompressRow(const RowContext& ctx, const std::string& operation, RowRole role,
                 const RepeatPolicy& policy, const CompressFn& compress,
                 const DecompressFn& decompress, Bytes* stream, std::size_t* stream_size) {
    Row& row = StartRow(ctx, operation, RowKind::COMPRESS, role);
    const Input in(ctx.corpus.bytes);
    std::size_t produced = 0;
    const Timing t = TimeRepeated(policy, [&] { produced = compress(in, stream); });
    Record(&row, t, static_cast<double>(in.size()));
    *stream_size = produced;
    if (produced == 0) return;
    row.size_percent = 100.0 * static_cast<double>(produced) / static_cast<double>(in.size());
    Bytes restored;
    const std::size_t n = decompress(Input(stream->data(), produced), in.size(), &restored);
    row.verified = SameBytes(in, restored, n);
}

void DecompressRow(const RowContext& ctx, const std::string& operation, RowRole role,
                   const Bytes& stream, std::size_t stream_size,
                   const DecompressFn& decompress) {
    Row& row = StartRow(ctx, operation, RowKind::DECOMPRESS, role);
    const Input in(ctx.corpus.bytes);
    Bytes restored;
    std::size_t n = 0;
    const Timing t = TimeRepeated(ctx.policy, [&] {
        n = decompress(Input(stream.data(), stream_size), in.size(), &restored);
    });
    Record(&row, t, static_cast<double>(in.size()));
    row.verified = stream_size > 0 && SameBytes(in, restored, n);
}

void ChecksumRow(const RowContext& ctx, const std::string& operation, RowRole role,
                 const ChecksumFn& checksum) {
    Row& row = StartRow(ctx, operation, RowKind::CHECKSUM, role);
    const Input in(ctx.corpus.bytes);
    uint32_t value = 0;
    const Timing t = TimeRepeated(ctx.policy, [&] { g_checksum_sink = value = checksum(in); });
    Record(&row, t, static_cast<double>(in.size()));
    row.verified = value == ZlibCrc32(in);
}

std::string DictionaryLabel(uint32_t mode, uint32_t dict_size) {
    return std::string(mode == brima::MODE_TEXT ? "text" : "binary") + " " +
           std::to_string(dict_size);
}

}  // namespace

std::vector<Row> MeasureCorpus(const Corpus& corpus, const BenchOptions& options,
                               BrimaWorkAreas* work) {
    std::vector<Row> rows;
    const RowContext ctx{corpus,
                         {std::min(3, options.max_repetitions), options.max_repetitions,
                          options.row_budget_seconds},
                         &rows};
    const DecompressFn brima_restore = [work](Input s, std::size_t, Bytes* out) {
        return BrimaDecompress(s, work, out);
    };

    Bytes streams[2];
    std::size_t stream_sizes[2] = {0, 0};
    const uint32_t modes[2] = {brima::MODE_BINARY, brima::MODE_TEXT};
    for (int m = 0; m < 2; ++m) {
        const uint32_t mode = modes[m];
        CompressRow(ctx, "brima CompressStream " + DictionaryLabel(mode, MAIN_DICTIONARY_SIZE),
                    OursAiming(COMPRESS_TARGET), ctx.policy,
                    [&](Input in, Bytes* out) {
                        return BrimaCompress(in, mode, MAIN_DICTIONARY_SIZE, work, out);
                    },
                    brima_restore, &streams[m], &stream_sizes[m]);
    }
    for (const uint32_t mode : modes)
        for (const uint32_t dict : OTHER_DICTIONARY_SIZES) {
            Bytes stream;
            std::size_t size = 0;
            CompressRow(ctx, "brima CompressStream " + DictionaryLabel(mode, dict) + " (once)",
                        OURS, ONCE,
                        [&](Input in, Bytes* out) { return BrimaCompress(in, mode, dict, work, out); },
                        brima_restore, &stream, &size);
        }
    for (int m = 0; m < 2; ++m)
        DecompressRow(ctx,
                      "brima DecompressStream " + DictionaryLabel(modes[m], MAIN_DICTIONARY_SIZE),
                      OursAiming(DECOMPRESS_TARGET), streams[m], stream_sizes[m], brima_restore);
    ChecksumRow(ctx, "brima Crc32Update", OursAiming(CRC_TARGET), BrimaCrc32);

    const DecompressFn inflate = InflateRaw;
    Bytes deflated;
    std::size_t deflated_size = 0;
    for (const int level : {1, 6, 9}) {
        Bytes stream;
        std::size_t size = 0;
        CompressRow(ctx, "zlib deflate -" + std::to_string(level), level == 6 ? ZLIB_REFERENCE : PEER, ctx.policy,
                    [level](Input in, Bytes* out) { return DeflateRaw(in, level, out); }, inflate,
                    &stream, &size);
        if (level == 6) {
            deflated = std::move(stream);
            deflated_size = size;
        }
    }
    DecompressRow(ctx, "zlib inflate (of -6)", ZLIB_REFERENCE, deflated, deflated_size, inflate);
    ChecksumRow(ctx, "zlib crc32", ZLIB_REFERENCE, ZlibCrc32);

    const DecompressFn lz4_restore = Lz4Decompress;
    Bytes lz4_stream;
    std::size_t lz4_size = 0;
    CompressRow(ctx, "lz4 default", PEER, ctx.policy, Lz4Compress, lz4_restore,
                &lz4_stream, &lz4_size);
    DecompressRow(ctx, "lz4 decompress", PEER, lz4_stream, lz4_size, lz4_restore);

    const DecompressFn zstd_restore = ZstdDecompress;
    Bytes zstd_stream;
    std::size_t zstd_size = 0;
    for (const int level : {1, 3}) {
        Bytes stream;
        std::size_t size = 0;
        CompressRow(ctx, "zstd -" + std::to_string(level), PEER, ctx.policy,
                    [level](Input in, Bytes* out) { return ZstdCompress(in, level, out); },
                    zstd_restore, &stream, &size);
        zstd_stream = std::move(stream);
        zstd_size = size;
    }
    DecompressRow(ctx, "zstd decompress (of -3)", PEER, zstd_stream, zstd_size,
                  zstd_restore);
    return rows;
}

const Row* ZlibReferenceOf(const std::vector<Row>& rows, const Row& r) {
    for (const Row& x : rows)
        if (x.role.reference && x.corpus == r.corpus && x.kind == r.kind) return &x;
    return nullptr;
}

void AddZlibRatios(std::vector<Row>* rows) {
    for (Row& r : *rows) {
        const Row* ref = ZlibReferenceOf(*rows, r);
        if (ref && ref->megabytes_per_second > 0)
            r.vs_zlib = r.megabytes_per_second / ref->megabytes_per_second;
    }
}

}  // namespace bench
