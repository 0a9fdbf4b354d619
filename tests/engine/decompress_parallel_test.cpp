// SPDX-License-Identifier: MIT
// The parallel decompressor against DecompressStream: for every input it must give the same
// result, write the same bytes in the same write calls (4096 bytes each, then one last write)
// and report the same end of the stream, whatever the thread count, the chunk size (from a
// byte, where nearly every chunk start falls inside a token, to larger than the input) and the
// pieces the read function hands out; for compressed corpora, for streams with copies reaching
// before the output, for damaged, cut and garbage input, and for output too large for a
// chunk's buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "brima/engine/brima_engine.h"
#include "tests/engine/compress_harness.h"
#include "tests/engine/compress_inputs.h"
#include "tests/engine/stream_builder.h"

namespace brima::test {
namespace {

using Bytes = std::vector<uint8_t>;

struct Outcome {
    uint32_t result = 0;
    std::vector<uint32_t> write_sizes;
    Bytes output;
    uint64_t stream_bytes = 0;
    bool operator==(const Outcome&) const = default;
};

// Hands out the input in pieces of up to `piece` bytes (0: as much as asked), or of random
// sizes from 1 to 2048 with random_pieces; records every write.
struct MemoryIo {
    const Bytes* input;
    std::size_t pos = 0;
    uint32_t piece = 0;
    std::mt19937 rng{7};
    bool random_pieces = false;
    Outcome* out;

    static uint32_t Read(uint8_t* buffer, uint32_t* size, void* param) {
        auto* io = static_cast<MemoryIo*>(param);
        std::size_t n = std::min<std::size_t>(*size, io->input->size() - io->pos);
        if (io->random_pieces) n = std::min<std::size_t>(n, 1 + io->rng() % DECOMPRESS_INPUT_BLOCK);
        if (io->piece != 0) n = std::min<std::size_t>(n, io->piece);
        if (n > 0) std::memcpy(buffer, io->input->data() + io->pos, n);
        io->pos += n;
        *size = 0xDEADBEEF;
        return static_cast<uint32_t>(n);
    }
    static void Write(uint8_t* buffer, uint32_t* size, void* param) {
        auto* io = static_cast<MemoryIo*>(param);
        io->out->write_sizes.push_back(*size);
        io->out->output.insert(io->out->output.end(), buffer, buffer + *size);
        *size = 0xDEADBEEF;
    }
};

Outcome OneThread(const Bytes& input) {
    Outcome out;
    MemoryIo io{&input, 0, 0, std::mt19937{7}, false, &out};
    WorkPtr<DecompressWork> work(CreateDecompressWork());
    out.result = DecompressStreamCounted(MemoryIo::Read, MemoryIo::Write, work.get(), &io,
                                         &out.stream_bytes);
    return out;
}

Outcome Parallel(const Bytes& input, const ParallelDecompressShape& shape,
                 ParallelDecompressStats* stats, bool random_pieces = false) {
    Outcome out;
    MemoryIo io{&input, 0, 0, std::mt19937{7}, false, &out};
    io.random_pieces = random_pieces;
    WorkPtr<DecompressWork> work(CreateDecompressWork());
    out.result = DecompressStreamParallelShaped(MemoryIo::Read, MemoryIo::Write, work.get(), &io,
                                                shape, &out.stream_bytes, stats);
    return out;
}

// Same outcome as one thread; returns what the parallel call saw.
ParallelDecompressStats ExpectSame(const Bytes& input, uint32_t threads, uint32_t chunk,
                                   const std::string& what, bool random_pieces = false) {
    SCOPED_TRACE(what + ": input " + std::to_string(input.size()) + " threads " +
                 std::to_string(threads) + " chunk " + std::to_string(chunk) +
                 (random_pieces ? " random pieces" : ""));
    const Outcome single = OneThread(input);
    ParallelDecompressStats stats;
    const Outcome parallel = Parallel(input, {threads, chunk}, &stats, random_pieces);
    EXPECT_EQ(parallel.result, single.result);
    EXPECT_EQ(parallel.stream_bytes, single.stream_bytes);
    EXPECT_EQ(parallel.write_sizes, single.write_sizes);
    EXPECT_EQ(parallel.output.size(), single.output.size());
    EXPECT_TRUE(parallel.output == single.output);
    // An input of more than one chunk runs in parallel, and a call on one or two threads never
    // does (0: one thread per processor).
    const uint32_t resolved =
        threads != 0 ? threads : std::max(1u, std::thread::hardware_concurrency());
    EXPECT_EQ(stats.parallel, resolved >= 3 && input.size() > chunk && input.size() >= 4 &&
                                  input[1] >= 4 && input[1] <= 6 && input[0] <= 1);
    return stats;
}

Bytes Compress(const Bytes& data, uint32_t mode, uint32_t dict) {
    const CompressRun run = RunCompressor(CompressStream, data, mode, dict);
    EXPECT_EQ(run.result, RESULT_OK);
    return run.stream;
}

const uint32_t DICT_SIZES[] = {1024, 2048, 4096};

uint32_t Below(std::mt19937& rng, uint32_t n) { return static_cast<uint32_t>(rng() % n); }

// Chunk sizes from one byte (every chunk start inside a token, meetings within the room past
// a chunk's end) to larger than most streams here.
const uint32_t CHUNK_SIZES[] = {1, 2, 3, 5, 8, 13, 64, 257, 1000, 4096, 20000, 131072};

TEST(ParallelRestore, CorporaGiveOneThreadsBytesOnEveryChunkSize) {
    const InputShape shapes[] = {InputShape::Text,   InputShape::Binary,
                                 InputShape::Runs,   InputShape::Periodic,
                                 InputShape::Random, InputShape::SmallAlphabet};
    uint32_t seed = 1;
    for (InputShape shape : shapes) {
        for (uint32_t mode : {MODE_TEXT, MODE_BINARY}) {
            for (uint32_t dict : DICT_SIZES) {
                const Bytes data = MakeInput(shape, 150000, seed++);
                const Bytes stream = Compress(data, mode, dict);
                // The tiniest chunks on a shorter stream: each chunk costs a hand-over.
                const Bytes short_stream =
                    Compress(Bytes(data.begin(), data.begin() + 6000), mode, dict);
                for (uint32_t chunk : CHUNK_SIZES) {
                    const Bytes& in = chunk < 64 ? short_stream : stream;
                    const std::string what = std::string(ShapeName(shape)) + " mode " +
                                             std::to_string(mode) + " dict " + std::to_string(dict);
                    ExpectSame(in, 3, chunk, what);
                }
            }
        }
    }
}

TEST(ParallelRestore, ThreadCountsAndReadPiecesDoNotChangeTheOutput) {
    const Bytes stream = Compress(MakeInput(InputShape::Text, 400000, 11), MODE_TEXT, 4096);
    for (uint32_t threads : {1u, 2u, 4u, 9u, 0u})
        for (uint32_t chunk : {700u, 9000u})
            for (bool pieces : {false, true}) ExpectSame(stream, threads, chunk, "text", pieces);
}

// The worker's decoding is taken from where it meets the chunk before: on compressed text
// nearly every chunk is, after a few tokens, rather than restored by the caller's thread.
TEST(ParallelRestore, ChunksAreTakenFromTheirMeetingNotDecodedAlone) {
    const Bytes stream = Compress(MakeInput(InputShape::Text, 2000000, 5), MODE_TEXT, 4096);
    const ParallelDecompressStats stats = ExpectSame(stream, 4, 16384, "text");
    ASSERT_GT(stats.chunks, 20u);
    EXPECT_GE(stats.taken, stats.chunks);
    EXPECT_LT(stats.own_tokens, 100u);
    EXPECT_LE(stats.dropped_max, 64u);
}

// Copies that reach before the first output byte read zero bytes, in every chunk's markers.
TEST(ParallelRestore, CopiesBeforeTheOutputReadZeroBytes) {
    std::mt19937 rng(3);
    for (uint8_t mode = 0; mode <= 1; ++mode) {
        for (uint8_t dict = 4; dict <= 6; ++dict) {
            StreamBuilder sb(mode, dict);
            for (int t = 0; t < 6000; ++t) {
                if (Below(rng, 3) == 0)
                    sb.Literal(static_cast<uint8_t>(rng()));
                else {
                    const uint32_t length = 2 + Below(rng, 40);
                    sb.Copy(length, 1 + Below(rng, MaxDistance(length, dict)));
                }
            }
            const Bytes stream = sb.End().Bytes();
            for (uint32_t chunk : {1u, 9u, 100u, 2000u}) ExpectSame(stream, 3, chunk, "reaching");
        }
    }
}

// A chunk whose output outgrows its buffer (long runs: 518 bytes from 24 bits) stops there,
// and the caller's thread restores on from that token.
// A chunk of 8 KiB of longest copies holds about 2 MiB, more than a chunk's buffer: its bytes
// come in rounds, each written before the next is restored.
TEST(ParallelRestore, OutputBeyondAChunksBufferIsRestoredInRounds) {
    const Bytes zeros(6u << 20, 0);
    const Bytes stream = Compress(zeros, MODE_BINARY, 4096);
    const ParallelDecompressStats stats = ExpectSame(stream, 3, 8192, "zeros");
    EXPECT_GT(stats.rounds, 0u);
}

// Long copies of random lengths: the window of a chunk's survey fills up at a random place,
// now and then just where its fast run has stopped short of the chunk's end and a token
// decoded alone takes it past the window's span; the fast run must not go on from there (it
// would write past the window).
TEST(ParallelRestore, WindowFilledByATokenBetweenTwoFastRunsNearAChunksEnd) {
    for (uint32_t seed = 1; seed <= 4; ++seed) {
        std::mt19937 rng(seed);
        StreamBuilder sb(MODE_BINARY, 4);
        sb.Literal('x');
        for (int t = 0; t < 20000; ++t) sb.Copy(300 + Below(rng, 219), 1 + Below(rng, 4));
        const Bytes stream = sb.End().Bytes();
        for (uint32_t chunk : {530u, 1000u}) ExpectSame(stream, 3, chunk, "long copies");
    }
}

// The end code at every output place around the last one whose token start a chunk's survey
// records (2048 places from the chunk's first bit), after a literal or inside a copy's
// reach, with garbage behind it: the stream ends there, and stream_bytes says so.
TEST(ParallelRestore, EndCodeAroundTheLastRecordedPlaceOfAChunk) {
    std::mt19937 rng(8);
    const uint32_t chunk = 4000;
    for (uint32_t places = 2030; places <= 2066; ++places) {
        for (bool copy_last : {false, true}) {
            StreamBuilder sb(MODE_BINARY, 5);
            while (sb.bits().bit_count() < chunk * 8) sb.Literal(static_cast<uint8_t>(rng()));
            // The chunk's survey meets the true tokens within a few literals.
            const std::size_t first = sb.output().size();
            while (sb.output().size() + (copy_last ? 12 : 1) < first + places)
                sb.Literal(static_cast<uint8_t>(rng()));
            while (sb.output().size() < first + places) {
                const uint32_t left = static_cast<uint32_t>(first + places - sb.output().size());
                if (left >= 2)
                    sb.Copy(std::min(left, 11u), 1 + Below(rng, 500));
                else
                    sb.Literal(static_cast<uint8_t>(rng()));
            }
            Bytes in = sb.End().Bytes();
            for (int k = 0; k < 9000; ++k) in.push_back(static_cast<uint8_t>(rng()));
            ExpectSame(in, 3, chunk, "end at place " + std::to_string(places));
        }
    }
}

// Damage anywhere: flipped bits, cuts, garbage after the stream or instead of it, false end
// codes before the true one. Same result, and the same bytes written before it.
Bytes Damaged(Bytes in, int round, std::mt19937& rng) {
    switch (round % 6) {
        case 0:  // cut
            in.resize(3 + rng() % (in.size() - 3));
            break;
        case 1:  // flipped bits
            for (int k = 0; k < 1 + round % 5; ++k)
                in[2 + rng() % (in.size() - 2)] ^= static_cast<uint8_t>(1u << (rng() % 8));
            break;
        case 2:  // garbage behind the stream
            for (int k = 0; k < 5000; ++k) in.push_back(static_cast<uint8_t>(rng()));
            break;
        case 3:  // garbage with a sound header
            for (std::size_t k = 2; k < in.size(); ++k) in[k] = static_cast<uint8_t>(rng());
            break;
        case 4:  // a stretch of zero bytes, or of 0xFF bytes (end codes), inside
            std::memset(in.data() + 2 + rng() % (in.size() / 2), round % 4 ? 0xFF : 0, 300);
            break;
        default:  // cut, then flipped
            in.resize(in.size() / 2 + rng() % (in.size() / 2));
            in[2 + rng() % (in.size() - 2)] ^= 0x10;
    }
    return in;
}

TEST(ParallelRestore, DamagedStreamsGiveOneThreadsResultAndBytesWritten) {
    const char* const kinds[] = {"cut", "flipped", "trailing", "garbage", "stretch", "cut+flip"};
    // Tiny chunks on short streams: each chunk costs a hand-over between threads.
    const Bytes streams[2][2] = {
        {Compress(MakeInput(InputShape::Text, 120000, 21), MODE_TEXT, 2048),
         Compress(MakeInput(InputShape::Binary, 120000, 22), MODE_BINARY, 4096)},
        {Compress(MakeInput(InputShape::Text, 5000, 23), MODE_TEXT, 1024),
         Compress(MakeInput(InputShape::Binary, 5000, 24), MODE_BINARY, 4096)}};
    std::mt19937 rng(99);
    for (int round = 0; round < 60; ++round) {
        for (uint32_t chunk : {1u, 7u, 300u, 4096u, 50000u}) {
            const Bytes in = Damaged(streams[chunk < 64][round % 2], round, rng);
            ExpectSame(in, 3, chunk, kinds[round % 6]);
        }
    }
}

// The header is DecompressStream's to refuse, and a short input its to restore.
TEST(ParallelRestore, RefusedHeadersAndShortInputsAreOneThreads) {
    const Bytes cases[] = {
        {},                                                // nothing
        {0x00, 0x06, 0x01},                                // under 4 bytes
        {0x00, 0x03, 0x01, 0xFF, 0x00, 0x00},              // dictionary-size byte 3
        {0x00, 0x07, 0x01, 0xFF, 0x00, 0x00},              // 7
        {0x02, 0x06, 0x01, 0xFF, 0x00, 0x00},              // mode 2
        {0x00, 0x06, 0x01, 0xFF},                          // the empty stream
        {0x00, 0x06, 0x82, 0x02, 0xFE, 0x01},              // one byte
        {0x00, 0x06, 0xC2, 0x84, 0xE5, 0x83, 0x80, 0x7F},  // two literals and a copy
    };
    for (const Bytes& in : cases)
        for (uint32_t chunk : {1u, 2u, 4096u}) ExpectSame(in, 3, chunk, "header");
}

// Random token streams of both modes and all dictionaries, cut at random places, on random
// chunk sizes: the exact bits where the stream ends decide, against chunks of any size.
TEST(ParallelRestore, RandomStreamsCutAnywhereOnRandomChunks) {
    std::mt19937 rng(2024);
    for (int round = 0; round < 40; ++round) {
        const auto dict = static_cast<uint8_t>(4 + round % 3);
        StreamBuilder sb(static_cast<uint8_t>(round % 2), dict);
        const uint32_t tokens = 200 + Below(rng, 4000);
        for (uint32_t t = 0; t < tokens; ++t) {
            if (Below(rng, 2))
                sb.Literal(static_cast<uint8_t>(Below(rng, 3) ? 'a' + Below(rng, 26) : rng()));
            else {
                const uint32_t length = Below(rng, 8) ? 2 + Below(rng, 12) : 2 + Below(rng, 517);
                sb.Copy(length, 1 + Below(rng, MaxDistance(length, dict)));
            }
        }
        Bytes in = sb.End().Bytes();
        if (round % 3 == 1) in.resize(in.size() - 1 - Below(rng, 3));
        if (round % 3 == 2) in.resize(4 + Below(rng, static_cast<uint32_t>(in.size() - 4)));
        ExpectSame(in, 3 + round % 4, 1 + Below(rng, 600), "random");
    }
}

// --- Adversarial shapes ---------------------------------------------------------------------

// Bits of a stream under construction, one a place, with a parse by the references' codes
// (binary mode): where the token starting at a bit ends, and whether it is the end code.
struct Bits {
    std::vector<uint8_t> bit;
    void Put(uint32_t value, unsigned n) {
        for (unsigned b = 0; b < n; ++b) bit.push_back((value >> b) & 1u);
    }
    void Append(const BitWriter& w) {
        for (std::size_t k = 0; k < w.bit_count(); ++k)
            bit.push_back((w.bytes()[k / 8] >> (k % 8)) & 1u);
    }
    uint32_t Read(std::size_t& p, unsigned n) const {
        uint32_t v = 0;
        for (unsigned k = 0; k < n; ++k, ++p) v |= uint32_t{p < bit.size() ? bit[p] : 0u} << k;
        return v;
    }
    template <std::size_t N>
    unsigned ReadCode(const reference::PrefixCode<N>& code, std::size_t& p) const {
        uint32_t v = 0;
        for (unsigned n = 1; n <= reference::PrefixCode<N>::LONGEST; ++n) {
            v |= Read(p, 1) << (n - 1);
            if (code.owner[n].size() > v && code.owner[n][v] >= 0)
                return static_cast<unsigned>(code.owner[n][v]);
        }
        throw std::logic_error("no code");
    }
    // The end of the binary-mode token at p; *is_end for the end code.
    std::size_t TokenEnd(std::size_t p, unsigned dict_bits, bool* is_end) const {
        *is_end = false;
        if (Read(p, 1) == 0) return p + 8;
        const unsigned group = ReadCode(reference::CopyLengthCode(), p);
        const uint32_t extra = Read(p, reference::GroupExtraBits(group));
        if (group == reference::END_GROUP && extra == reference::END_EXTRA) {
            *is_end = true;
            return p;
        }
        const uint32_t length = reference::GroupFirstLength(group) + extra;
        ReadCode(reference::DistanceHighCode(), p);
        return p + LowDistanceBits(length, dict_bits);
    }
    Bytes Pack() const {
        Bytes out((bit.size() + 7) / 8, 0);
        for (std::size_t k = 0; k < bit.size(); ++k)
            out[k / 8] |= static_cast<uint8_t>(bit[k] << (k % 8));
        return out;
    }
};

// A chunk that starts in a stretch of bytes 01 FF (end codes, read from the chunk's first
// bit) which the true tokens cross out of step: its survey records an end code every 16 bits
// before it meets the true tokens, so its recorded starts run out with few output places
// marked. The chunk is taken from the meeting and ends (meets the next) before 2048 places;
// the next chunk copies from far back into those places.
Bytes EndCodeStretchStream(uint32_t chunk, uint32_t pairs, uint32_t seed) {
    std::mt19937 rng(seed);
    const unsigned dict = 6;
    Bits b;
    b.Put(MODE_BINARY, 8);
    b.Put(dict, 8);
    const std::size_t boundary = std::size_t{chunk} * 8;
    // Literals up to a point in step 1 with the stretch that starts at the chunk's first bit.
    while (b.bit.size() + 9 * 16 + 16 < boundary || (b.bit.size() - boundary) % 16 != 1) {
        BitWriter w;
        PutLiteral(w, MODE_BINARY, static_cast<uint8_t>(rng()));
        b.Append(w);
    }
    const std::size_t stretch_end = boundary + std::size_t{pairs} * 16;
    static const uint8_t END_BITS[16] = {1, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1};
    std::size_t p = b.bit.size();
    while (b.bit.size() < stretch_end + 64)
        b.bit.push_back(END_BITS[(b.bit.size() - boundary) % 16]);
    // The true tokens across the stretch.
    bool is_end = false;
    while (p < stretch_end) {
        p = b.TokenEnd(p, dict, &is_end);
        if (is_end) throw std::logic_error("true tokens meet an end code");
    }
    b.bit.resize(p);  // the token across the stretch's end ends where the stretch's bits do
    // Then random literals through the chunk and the next's start, copies reaching back.
    while (b.bit.size() < 2 * boundary + 4000) {
        BitWriter w;
        PutLiteral(w, MODE_BINARY, static_cast<uint8_t>(1 + rng() % 255));
        b.Append(w);
    }
    for (int k = 0; k < 40; ++k) {
        BitWriter w;
        PutCopy(w, 100, 1200 + Below(rng, 2000), dict);
        b.Append(w);
    }
    BitWriter w;
    PutEnd(w);
    b.Append(w);
    return b.Pack();
}

TEST(ParallelRestore, ChunkWhoseStartsRunOutOnEndCodesBeforeItsMarkedPlaces) {
    for (uint32_t seed : {1u, 2u, 3u})
        for (uint32_t threads : {3u, 5u}) {
            const Bytes stream = EndCodeStretchStream(6144, 2040, seed);
            const ParallelDecompressStats stats =
                ExpectSame(stream, threads, 6144, "end-code stretch");
            EXPECT_TRUE(stats.parallel);
        }
}

}  // namespace
}  // namespace brima::test
