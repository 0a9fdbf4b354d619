// SPDX-License-Identifier: MIT
// Timing every codec on one corpus, in rounds: every row is one job, and each round runs each
// job that still wants repetitions once, in table order, so the compressors run before the
// decompressors that restore their streams.
#include "bench/in_memory_rows.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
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
// What we aim at, as speed over libdeflate: its -6 compressor, its decompressor, its crc32.
constexpr double COMPRESS_TARGET = 1.0;
constexpr double DECOMPRESS_TARGET = 1.3;
constexpr int REFERENCE_LEVEL = 6;
// The peers' levels, for the level table beside ours.
constexpr int LIBDEFLATE_LEVELS[] = {1, 3, REFERENCE_LEVEL, 9, 12};
constexpr int ZLIB_LEVELS[] = {1, 6, 9};
constexpr int ZSTD_LEVELS[] = {1, 3, 9};

// Keeps a result alive so the optimiser cannot drop a checksum loop.
volatile uint32_t g_checksum_sink;

// A buffer that a job writes and another job or a check reads.
struct Output {
    Bytes bytes;
    std::size_t size = 0;
};
using SharedOutput = std::shared_ptr<Output>;

bool SameBytes(Input a, const Output& b) {
    return a.size() == b.size && std::memcmp(a.data(), b.bytes.data(), b.size) == 0;
}

// One row while it is measured: the timed work, and the untimed check run after its first
// repetition (while its output is still in the shared buffers); `prepare`, if any, runs
// untimed before every repetition.
struct Job {
    std::size_t row;
    Repetitions repetitions;
    std::function<void()> run;
    std::function<void(Row&)> check;
    std::function<void()> prepare;
};

struct CorpusBench {
    std::string scratch_dir;  // where the file-path rows keep their files; empty: no such rows
    std::vector<std::string> scratch_files;  // removed when the corpus is done
    Input input;
    std::vector<uint32_t> pieces;  // one call per piece; empty: one call on all
    std::string corpus_name;
    RepeatPolicy policy;
    std::vector<Row> rows;
    std::vector<Job> jobs;
    SharedOutput scratch_stream = std::make_shared<Output>();   // streams nobody restores
    SharedOutput scratch_restore = std::make_shared<Output>();  // every restored copy
};

void AddJob(CorpusBench* b, const std::string& operation, RowKind kind, RowRole role,
            const RepeatPolicy& policy, std::function<void()> run, std::function<void(Row&)> check,
            std::function<void()> prepare = {}) {
    Row r;
    r.corpus = b->corpus_name;
    r.operation = operation;
    r.kind = kind;
    r.role = role;
    b->rows.push_back(r);
    b->jobs.push_back({b->rows.size() - 1,
                       {policy, {}, 0},
                       std::move(run),
                       std::move(check),
                       std::move(prepare)});
}

// A compressor's row. Its stream is restored once, untimed, and compared with the input; the
// stream is kept for a decompressor's row when keep is set. Returns the stream's buffer.
SharedOutput AddCompressRow(CorpusBench* b, const std::string& operation, RowRole role,
                            const RepeatPolicy& policy, CompressFn compress,
                            DecompressFn decompress, bool keep) {
    SharedOutput stream = keep ? std::make_shared<Output>() : b->scratch_stream;
    SharedOutput restored = b->scratch_restore;
    const Input in = b->input;
    AddJob(
        b, operation, RowKind::COMPRESS, role, policy,
        [=] { stream->size = compress(in, &stream->bytes); },
        [=](Row& row) {
            if (stream->size == 0) return;
            row.size_percent =
                100.0 * static_cast<double>(stream->size) / static_cast<double>(in.size());
            restored->size =
                decompress(Input(stream->bytes.data(), stream->size), in.size(), &restored->bytes);
            row.verified = SameBytes(in, *restored);
        });
    return stream;
}

void AddDecompressRow(CorpusBench* b, const std::string& operation, RowRole role,
                      SharedOutput stream, DecompressFn decompress) {
    SharedOutput restored = b->scratch_restore;
    const Input in = b->input;
    AddJob(
        b, operation, RowKind::DECOMPRESS, role, b->policy,
        [=] {
            restored->size =
                decompress(Input(stream->bytes.data(), stream->size), in.size(), &restored->bytes);
        },
        [=](Row& row) { row.verified = stream->size > 0 && SameBytes(in, *restored); });
}

void AddChecksumRow(CorpusBench* b, const std::string& operation, RowRole role,
                    ChecksumFn checksum) {
    auto value = std::make_shared<uint32_t>(0);
    const Input in = b->input;
    AddJob(
        b, operation, RowKind::CHECKSUM, role, b->policy,
        [=] { g_checksum_sink = *value = checksum(in); },
        [=](Row& row) { row.verified = *value == ZlibCrc32(in); });
}

std::string DictionaryLabel(uint32_t mode, uint32_t dict_size) {
    return std::string(mode == brima::MODE_TEXT ? "text" : "binary") + " " +
           std::to_string(dict_size);
}

// Compressing each piece by one call: per piece, its stream's size (4 bytes, in the machine's
// order) and the stream, so that restoring finds every stream again.
CompressFn EachPiece(CompressFn compress, std::vector<uint32_t> pieces) {
    auto scratch = std::make_shared<Bytes>();
    return [=](Input in, Bytes* out) -> std::size_t {
        std::size_t at = 0, written = 0;
        for (const uint32_t piece : pieces) {
            const std::size_t n = compress(in.subspan(at, piece), scratch.get());
            if (n == 0) return 0;
            at += piece;
            if (out->size() < written + 4 + n) out->resize(2 * (written + 4 + n));
            const uint32_t size = static_cast<uint32_t>(n);
            std::memcpy(out->data() + written, &size, 4);
            std::memcpy(out->data() + written + 4, scratch->data(), n);
            written += 4 + n;
        }
        return written;
    };
}

DecompressFn EachPieceRestore(DecompressFn restore, std::vector<uint32_t> pieces) {
    auto scratch = std::make_shared<Bytes>();
    return [=](Input streams, std::size_t restored_size, Bytes* out) -> std::size_t {
        if (out->size() < restored_size) out->resize(restored_size);
        std::size_t at = 0, produced = 0;
        for (const uint32_t piece : pieces) {
            uint32_t size;
            if (at + 4 > streams.size()) return 0;
            std::memcpy(&size, streams.data() + at, 4);
            const std::size_t n = restore(streams.subspan(at + 4, size), piece, scratch.get());
            if (n != piece || produced + n > out->size()) return 0;
            std::memcpy(out->data() + produced, scratch->data(), n);
            produced += n;
            at += 4 + size;
        }
        return produced;
    };
}

// Our rows at the main dictionary size, one per mode, binary first: CompressStream, whose
// calls `calls` makes of one call on its input (a call per piece, or the input whole), and
// DecompressStream on the streams those rows keep.
constexpr uint32_t OUR_MODES[2] = {brima::MODE_BINARY, brima::MODE_TEXT};
using OurStreams = std::array<SharedOutput, 2>;

OurStreams AddOurCompressRows(CorpusBench* b, BrimaWorkAreas* work, const DecompressFn& restore,
                              const std::function<CompressFn(CompressFn)>& calls) {
    OurStreams streams;
    for (std::size_t m = 0; m < streams.size(); ++m) {
        const uint32_t mode = OUR_MODES[m];
        streams[m] =
            AddCompressRow(b, "brima CompressStream " + DictionaryLabel(mode, MAIN_DICTIONARY_SIZE),
                           OursAiming(COMPRESS_TARGET), b->policy, calls([=](Input in, Bytes* out) {
                               return BrimaCompress(in, mode, MAIN_DICTIONARY_SIZE, work, out);
                           }),
                           restore, true);
    }
    return streams;
}

void AddOurDecompressRows(CorpusBench* b, const OurStreams& streams, const DecompressFn& restore) {
    for (std::size_t m = 0; m < streams.size(); ++m)
        AddDecompressRow(
            b, "brima DecompressStream " + DictionaryLabel(OUR_MODES[m], MAIN_DICTIONARY_SIZE),
            OursAiming(DECOMPRESS_TARGET), streams[m], restore);
}

// The rows of a corpus of pieces: ours in both modes and libdeflate, each piece by one call.
void AddPieceRows(CorpusBench* b, BrimaWorkAreas* work) {
    const DecompressFn brima_restore = EachPieceRestore(
        [work](Input s, std::size_t, Bytes* out) { return BrimaDecompress(s, work, out); },
        b->pieces);
    const DecompressFn libdeflate_restore = EachPieceRestore(LibdeflateDecompress, b->pieces);
    const OurStreams streams = AddOurCompressRows(b, work, brima_restore, [b](CompressFn call) {
        return EachPiece(std::move(call), b->pieces);
    });
    AddOurDecompressRows(b, streams, brima_restore);
    const SharedOutput deflated = AddCompressRow(
        b, "libdeflate -6", REFERENCE, b->policy,
        EachPiece([](Input in, Bytes* out) { return LibdeflateCompress(in, REFERENCE_LEVEL, out); },
                  b->pieces),
        libdeflate_restore, true);
    AddDecompressRow(b, "libdeflate decompress (of -6)", REFERENCE, deflated, libdeflate_restore);
}

Bytes ReadFileBytes(const std::string& path) {
    Bytes bytes;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        uint8_t block[1 << 16];
        for (std::size_t n; (n = std::fread(block, 1, sizeof block, f)) > 0;)
            bytes.insert(bytes.end(), block, block + n);
        std::fclose(f);
    }
    return bytes;
}

// The file path beside the in-memory rows, in the same rounds: the corpus in a scratch file,
// compressed by CompressFileJob to a second file and restored by DecompressFileJob to a third.
// Each output is checked (untimed) after the first repetition. Each run writes a new file (the
// last run's is removed off the clock): an existing file would be truncated on opening, and
// ext4 then flushes it to the disk when it is closed, a wait that is the disk's, not the job's.
void AddFileRows(CorpusBench* b, BrimaWorkAreas* work, uint32_t mode) {
    if (b->scratch_dir.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(b->scratch_dir, ec);
    const std::string base = b->scratch_dir + "/file_path_" + b->corpus_name;
    const std::string source = base + ".in", packed = base + ".cmp", back = base + ".out";
    b->scratch_files.insert(b->scratch_files.end(), {source, packed, back});
    if (std::FILE* f = std::fopen(source.c_str(), "wb")) {
        const bool ok = std::fwrite(b->input.data(), 1, b->input.size(), f) == b->input.size();
        if (std::fclose(f) != 0 || !ok) return;
    } else {
        return;
    }
    const Input in = b->input;
    auto packed_size = std::make_shared<std::size_t>(0);
    AddJob(
        b, "brima file job compress " + DictionaryLabel(mode, MAIN_DICTIONARY_SIZE),
        RowKind::COMPRESS, OURS, b->policy,
        [=] { *packed_size = BrimaCompressFile(source, packed, mode, MAIN_DICTIONARY_SIZE); },
        [=](Row& row) {
            if (*packed_size == 0) return;
            row.size_percent =
                100.0 * static_cast<double>(*packed_size) / static_cast<double>(in.size());
            Bytes restored;
            const Bytes stream = ReadFileBytes(packed);
            const std::size_t n = BrimaDecompress(stream, work, &restored);
            row.verified = n == in.size() && std::memcmp(restored.data(), in.data(), n) == 0;
        },
        [=] { std::remove(packed.c_str()); });
    AddJob(
        b, "brima file job restore " + DictionaryLabel(mode, MAIN_DICTIONARY_SIZE),
        RowKind::DECOMPRESS, OURS, b->policy, [=] { BrimaDecompressFile(packed, back); },
        [=](Row& row) {
            const Bytes restored = ReadFileBytes(back);
            row.verified = restored.size() == in.size() &&
                           std::memcmp(restored.data(), in.data(), in.size()) == 0;
        },
        [=] { std::remove(back.c_str()); });
}

// The level table: every level of ours, in the corpus's mode (binary for the programs, text
// for the rest), at the main dictionary size; the peers' rows at their own levels follow.
void AddLevelRows(CorpusBench* b, BrimaWorkAreas* work) {
    const uint32_t mode = b->corpus_name == "binary" ? brima::MODE_BINARY : brima::MODE_TEXT;
    const DecompressFn restore = [work](Input s, std::size_t, Bytes* out) {
        return BrimaDecompress(s, work, out);
    };
    for (uint32_t level = brima::LEVEL_LOWEST; level <= brima::LEVEL_HIGHEST; ++level) {
        AddCompressRow(
            b, LevelOperation(level), OURS, b->policy,
            [=](Input in, Bytes* out) {
                return BrimaCompressLevel(in, mode, MAIN_DICTIONARY_SIZE, level, out);
            },
            restore, false);
    }
}

// Every row of the table for one corpus, in table order.
void AddAllRows(CorpusBench* b, BrimaWorkAreas* work) {
    const DecompressFn brima_restore = [work](Input s, std::size_t, Bytes* out) {
        return BrimaDecompress(s, work, out);
    };
    const OurStreams streams =
        AddOurCompressRows(b, work, brima_restore, [](CompressFn call) { return call; });
    for (const uint32_t mode : OUR_MODES)
        for (const uint32_t dict : OTHER_DICTIONARY_SIZES)
            AddCompressRow(
                b, "brima CompressStream " + DictionaryLabel(mode, dict) + " (once)", OURS, ONCE,
                [=](Input in, Bytes* out) { return BrimaCompress(in, mode, dict, work, out); },
                brima_restore, false);
    AddOurDecompressRows(b, streams, brima_restore);
    AddChecksumRow(b, "brima Crc32Update", OURS, BrimaCrc32);
    AddFileRows(b, work, brima::MODE_TEXT);

    AddLevelRows(b, work);

    SharedOutput libdeflated;
    for (const int level : LIBDEFLATE_LEVELS) {
        SharedOutput s = AddCompressRow(
            b, "libdeflate -" + std::to_string(level), level == REFERENCE_LEVEL ? REFERENCE : PEER,
            b->policy, [level](Input in, Bytes* out) { return LibdeflateCompress(in, level, out); },
            LibdeflateDecompress, level == REFERENCE_LEVEL);
        if (level == REFERENCE_LEVEL) libdeflated = s;
    }
    AddDecompressRow(b, "libdeflate decompress (of -6)", REFERENCE, libdeflated,
                     LibdeflateDecompress);
    AddChecksumRow(b, "libdeflate crc32", REFERENCE, LibdeflateCrc32);

    SharedOutput deflated;
    for (const int level : ZLIB_LEVELS) {
        SharedOutput s = AddCompressRow(
            b, "zlib deflate -" + std::to_string(level), PEER, b->policy,
            [level](Input in, Bytes* out) { return DeflateRaw(in, level, out); }, InflateRaw,
            level == 6);
        if (level == 6) deflated = s;
    }
    AddDecompressRow(b, "zlib inflate (of -6)", PEER, deflated, InflateRaw);
    AddChecksumRow(b, "zlib crc32", PEER, ZlibCrc32);

    const SharedOutput lz4_stream =
        AddCompressRow(b, "lz4 default", PEER, b->policy, Lz4Compress, Lz4Decompress, true);
    AddDecompressRow(b, "lz4 decompress", PEER, lz4_stream, Lz4Decompress);

    SharedOutput zstd_stream;
    for (const int level : ZSTD_LEVELS) {
        SharedOutput s = AddCompressRow(
            b, "zstd -" + std::to_string(level), PEER, b->policy,
            [level](Input in, Bytes* out) { return ZstdCompress(in, level, out); }, ZstdDecompress,
            level == 3);
        if (level == 3) zstd_stream = s;
    }
    AddDecompressRow(b, "zstd decompress (of -3)", PEER, zstd_stream, ZstdDecompress);
}

}  // namespace

std::vector<Row> MeasureCorpus(const Corpus& corpus, const BenchOptions& options,
                               BrimaWorkAreas* work) {
    CorpusBench b;
    b.input = corpus.bytes;
    b.pieces = corpus.pieces;
    if (corpus.name == "text" || corpus.name == "binary") b.scratch_dir = options.scratch_dir;
    b.corpus_name = corpus.name;
    b.policy = {std::min(3, options.max_repetitions), options.max_repetitions,
                options.row_budget_seconds};
    if (b.pieces.empty())
        AddAllRows(&b, work);
    else
        AddPieceRows(&b, work);

    for (int round = 1;; ++round) {
        bool any = false;
        for (Job& job : b.jobs) {
            if (!WantsAnotherRound(job.repetitions)) continue;
            if (!any) std::fprintf(stderr, "  %-7s round %d\n", corpus.name.c_str(), round);
            any = true;
            const bool first = job.repetitions.timing.repetitions == 0;
            RunRepetition(&job.repetitions, job.run, job.prepare);
            if (first) job.check(b.rows[job.row]);
        }
        if (!any) break;
    }
    for (const std::string& f : b.scratch_files) std::filesystem::remove(f);
    for (const Job& job : b.jobs) {
        Row& row = b.rows[job.row];
        const Timing& t = job.repetitions.timing;
        row.megabytes_per_second = MegabytesPerSecond(static_cast<double>(b.input.size()), t);
        if (!b.pieces.empty())
            row.microseconds_per_call = 1e6 * t.best_seconds / static_cast<double>(b.pieces.size());
        row.spread_percent = SpreadPercent(t);
        row.repetitions = t.repetitions;
    }
    return b.rows;
}

const Row* ReferenceOf(const std::vector<Row>& rows, const Row& r) {
    for (const Row& x : rows)
        if (x.role.reference && x.corpus == r.corpus && x.kind == r.kind) return &x;
    return nullptr;
}

void AddReferenceRatios(std::vector<Row>* rows) {
    for (Row& r : *rows) {
        const Row* ref = ReferenceOf(*rows, r);
        if (ref && ref->megabytes_per_second > 0)
            r.vs_reference = r.megabytes_per_second / ref->megabytes_per_second;
    }
}

}  // namespace bench
