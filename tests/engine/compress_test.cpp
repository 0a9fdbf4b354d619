// SPDX-License-Identifier: MIT
// CompressStream: the argument tests, whole streams byte for byte, the tokens chosen for
// inputs that exercise each rule of the match search and the token choice, the read and write
// calls of the block structure, and round trips over inputs of many shapes and sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "brima/engine/brima_engine.h"
#include "brima/engine/compress/compress_work.h"
#include "brima/engine/decompress/decompress_work.h"
#include "tests/engine/compress_harness.h"
#include "tests/engine/compress_inputs.h"
#include "tests/engine/compressor_stream_check.h"
#include "tests/engine/known_streams.h"
#include "tests/engine/stream_builder.h"

namespace brima::test {
namespace {

std::vector<Token> Concat(std::initializer_list<std::vector<Token>> parts) {
    std::vector<Token> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

std::vector<Token> LitsOf(const std::vector<uint8_t>& bytes) {
    std::vector<Token> out;
    for (uint8_t b : bytes) out.push_back(Lit(b));
    return out;
}

std::vector<uint8_t> Range(uint32_t first, uint32_t last, uint32_t step = 1) {
    std::vector<uint8_t> out;
    for (uint32_t b = first; b <= last; b += step) out.push_back(static_cast<uint8_t>(b));
    return out;
}

std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// ---------------------------------------------------------------------------------------
// Arguments

struct BadArgumentCase {
    uint32_t mode;
    uint32_t dict_size;
    uint32_t result;
};

TEST(CompressArguments, BadDictionarySizeOrModeReturnsItsCodeAndCallsNothing) {
    const BadArgumentCase cases[] = {
        {0, 512, RESULT_BAD_DICTIONARY_SIZE},
        {1, 512, RESULT_BAD_DICTIONARY_SIZE},
        {2, 512, RESULT_BAD_DICTIONARY_SIZE},
        {0, 0, RESULT_BAD_DICTIONARY_SIZE},
        {1, 4095, RESULT_BAD_DICTIONARY_SIZE},
        {1, 8192, RESULT_BAD_DICTIONARY_SIZE},
        {2, 2048, RESULT_BAD_MODE},
        {7, 1024, RESULT_BAD_MODE},
        {0xFFFFFFFF, 4096, RESULT_BAD_MODE},
    };
    const std::vector<uint8_t> input = Bytes("some input that must not be read");
    for (const auto& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " size " + std::to_string(c.dict_size));
        const CompressRun run = RunCompress(input, c.mode, c.dict_size);
        EXPECT_EQ(run.result, c.result);
        EXPECT_TRUE(run.calls.empty());
    }
}

// ---------------------------------------------------------------------------------------
// Whole streams

TEST(CompressStreams, KnownInputsGiveTheirStreamsByteForByte) {
    for (const KnownStream& known : KnownStreams()) {
        SCOPED_TRACE(known.name);
        const CompressRun run = RunCompress(known.data, known.mode, known.dict_size);
        EXPECT_EQ(run.result, RESULT_OK);
        EXPECT_EQ(run.stream, known.stream);
    }
}

TEST(CompressStreams, EmptyInputTakesOneReadAndOneWriteOfTheFourByteStream) {
    for (uint32_t mode : MODES) {
        for (uint32_t dict : DICT_SIZES) {
            SCOPED_TRACE("mode " + std::to_string(mode) + " size " + std::to_string(dict));
            const CompressRun run = RunCompress({}, mode, dict);
            EXPECT_EQ(run.result, RESULT_OK);
            EXPECT_EQ(run.stream, EmptyStream(static_cast<uint8_t>(mode),
                                              static_cast<uint8_t>(DictBits(dict))));
            const std::vector<CallRecord> calls = {
                {'R', BlockOffset(dict, 0), 4096, 0, false},
                {'W', OutBufferOffset(), 4, 0, true},
            };
            EXPECT_EQ(run.calls, calls);
        }
    }
}

// ---------------------------------------------------------------------------------------
// Tokens

struct TokenCase {
    const char* name;
    std::vector<uint8_t> input;
    uint32_t mode;
    uint32_t dict_size;
    std::vector<Token> tokens;
};

void ExpectTokens(const TokenCase& c) {
    SCOPED_TRACE(std::string(c.name) + " mode " + std::to_string(c.mode) + " size " +
                 std::to_string(c.dict_size));
    const CompressRun run = RunCompress(c.input, c.mode, c.dict_size);
    ASSERT_EQ(run.result, RESULT_OK);
    const DecodedStream decoded = DecodeCompressedStream(run.stream);
    ASSERT_EQ(decoded.error, "");
    EXPECT_EQ(decoded.mode, c.mode);
    EXPECT_EQ(decoded.dict_bits, DictBits(c.dict_size));
    EXPECT_EQ(decoded.tokens, c.tokens);
    EXPECT_EQ(decoded.data, c.input);
}

TEST(CompressTokens, RepeatsBecomeTheLongestNearestCopies) {
    const std::vector<uint8_t> thousand_a(1000, 'a');
    const TokenCase cases[] = {
        // A distance of 1 is never used: the run starts copying two bytes back.
        {"ten a", Bytes("aaaaaaaaaa"), MODE_BINARY, 4096, Concat({Lits("aa"), {Copy(8, 2)}})},
        {"abc repeated", Bytes("abcabcabcabc"), MODE_TEXT, 4096,
         Concat({Lits("abc"), {Copy(9, 3)}})},
        {"hello repeated", Bytes("hello hello hello"), MODE_TEXT, 1024,
         Concat({Lits("hello "), {Copy(11, 6)}})},
        // The copy stops at 516; the rest runs to the end of the data.
        {"thousand a", thousand_a, MODE_BINARY, 4096,
         Concat({Lits("aa"), {Copy(516, 2), Copy(482, 2)}})},
        // Of two equally long candidates for the third run, the nearer one wins.
        {"equal candidates", Bytes("abcdefghXXabcdefghYYabcdefghZZ"), MODE_TEXT, 2048,
         Concat({Lits("abcdefghXX"), {Copy(8, 10)}, Lits("YY"), {Copy(8, 10)}, Lits("ZZ")})},
    };
    for (const auto& c : cases) ExpectTokens(c);
}

TEST(CompressTokens, ShortMatchGivesWayOnlyToALongerOneAtTheNextPosition) {
    const std::vector<uint8_t> far_121 =
        Join({Bytes("xyz1"), Range(0x80, 0xF8), Bytes("yzuv2xyzuv3")});
    const std::vector<uint8_t> far_120 =
        Join({Bytes("xyz1"), Range(0x80, 0xF7), Bytes("yzuv2xyzuv3")});
    const TokenCase cases[] = {
        // yzuv is one byte longer than xyz, but xyz is near (value 8): xyz stays. (The
        // first yz is already a copy of the yz in xyz.)
        {"one longer, near", Bytes("xyz1yzuv2xyzuv3"), MODE_TEXT, 4096,
         Concat({Lits("xyz1"), {Copy(2, 3)}, Lits("uv2"), {Copy(3, 9), Copy(2, 6)}, Lits("3")})},
        // xyz at distance 130 (value 129): given up for yzuv.
        {"one longer, value 129", far_121, MODE_BINARY, 4096,
         Concat({LitsOf(Join({Bytes("xyz1"), Range(0x80, 0xF8)})),
                 {Copy(2, 124)},
                 Lits("uv2x"),
                 {Copy(4, 6)},
                 Lits("3")})},
        // xyz at distance 129 (value 128): kept.
        {"one longer, value 128", far_120, MODE_BINARY, 4096,
         Concat({LitsOf(Join({Bytes("xyz1"), Range(0x80, 0xF7)})),
                 {Copy(2, 123)},
                 Lits("uv2"),
                 {Copy(3, 129), Copy(2, 6)},
                 Lits("3")})},
        // Two bytes longer at the next position wins whatever the distance.
        {"two longer, near", Bytes("xyz1yzuvw2xyzuvw3"), MODE_TEXT, 1024,
         Concat({Lits("xyz1"), {Copy(2, 3)}, Lits("uvw2x"), {Copy(5, 7)}, Lits("3")})},
    };
    for (const auto& c : cases) ExpectTokens(c);
}

TEST(CompressTokens, LengthTwoCopiesReachAtMost256Back) {
    const std::vector<uint8_t> filler =
        Join({Range(0x80, 0xFF), Range(0x01, 0x60), Range(0x81, 0xBB, 2)});
    ASSERT_EQ(filler.size(), 254u);
    const std::vector<uint8_t> filler_255 = Join({filler, {0xBD}});
    const TokenCase cases[] = {
        {"distance 256", Join({Bytes("qr"), filler, Bytes("qrK")}), MODE_BINARY, 4096,
         Concat({LitsOf(Join({Bytes("qr"), filler})), {Copy(2, 256)}, Lits("K")})},
        {"distance 257", Join({Bytes("qr"), filler_255, Bytes("qrK")}), MODE_BINARY, 4096,
         LitsOf(Join({Bytes("qr"), filler_255, Bytes("qrK")}))},
    };
    for (const auto& c : cases) ExpectTokens(c);
}

TEST(CompressTokens, InputWithoutRepeatedPairsIsAllLiterals) {
    const std::vector<uint8_t> ascending = Range(0, 255);
    for (uint32_t dict : DICT_SIZES) {
        ExpectTokens({"ascending", ascending, MODE_BINARY, dict, LitsOf(ascending)});
        const CompressRun run = RunCompress(ascending, MODE_BINARY, dict);
        EXPECT_EQ(run.stream.size(), 2u + (9u * 256 + 16 + 7) / 8);
        EXPECT_EQ(run.stream.size(), 292u);
    }
}

// 256 literals of the period-256 pattern, then copies of 516 (the last of what remains) at
// the given distances.
std::vector<Token> PeriodicTokens(const std::vector<uint8_t>& input,
                                  const std::vector<uint32_t>& distances) {
    std::vector<Token> out = LitsOf(std::vector<uint8_t>(input.begin(), input.begin() + 256));
    std::size_t pos = 256;
    for (uint32_t d : distances) {
        const uint32_t length =
            static_cast<uint32_t>(std::min<std::size_t>(516, input.size() - pos));
        out.push_back(Copy(length, d));
        pos += length;
    }
    EXPECT_EQ(pos, input.size());
    return out;
}

TEST(CompressTokens, PeriodicInputCopiesFromTheFarthestPeriodTheIndexHolds) {
    auto pattern = [](std::size_t n) {
        std::vector<uint8_t> v(n);
        for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>((7 * i + 3) % 256);
        return v;
    };
    const std::vector<uint8_t> p4096 = pattern(4096);
    const std::vector<uint8_t> p8192 = pattern(8192);
    std::vector<uint32_t> d1024 = {256};
    d1024.insert(d1024.end(), 7, 768);
    std::vector<uint32_t> d2048 = {256, 768, 1280};
    d2048.insert(d2048.end(), 13, 1792);
    // With 4096 the last copy comes after the slide, where the index starts 516 offsets after
    // the dictionary's reach: 3328 again, not 3840.
    const std::vector<uint32_t> d4096 = {256, 768, 1280, 1792, 2304, 2816, 3328, 3328};
    ExpectTokens({"period 256 over 4096", p4096, MODE_BINARY, 1024, PeriodicTokens(p4096, d1024)});
    ExpectTokens({"period 256 over 4096", p4096, MODE_BINARY, 4096, PeriodicTokens(p4096, d4096)});
    ExpectTokens({"period 256 over 8192", p8192, MODE_BINARY, 2048, PeriodicTokens(p8192, d2048)});
}

// ---------------------------------------------------------------------------------------
// Calls

TEST(CompressCalls, ReadsFillEachBlockAndStopAtTheFirstZero) {
    for (uint32_t dict : DICT_SIZES) {
        SCOPED_TRACE("size " + std::to_string(dict));
        const CompressRun exact = RunCompress(MakeInput(InputShape::Text, 4096, 1), 1, dict);
        std::vector<CallRecord> reads;
        for (const auto& c : exact.calls)
            if (c.kind == 'R') reads.push_back(c);
        const std::vector<CallRecord> exact_reads = {
            {'R', BlockOffset(dict, 0), 4096, 4096, false},
            {'R', BlockOffset(dict, 0), 4096, 0, false},
        };
        EXPECT_EQ(reads, exact_reads);

        const CompressRun over = RunCompress(MakeInput(InputShape::Text, 4097, 1), 1, dict);
        reads.clear();
        for (const auto& c : over.calls)
            if (c.kind == 'R') reads.push_back(c);
        const std::vector<CallRecord> over_reads = {
            {'R', BlockOffset(dict, 0), 4096, 4096, false},
            {'R', BlockOffset(dict, 0), 4096, 1, false},
            {'R', BlockOffset(dict, 1), 4095, 0, false},
        };
        EXPECT_EQ(reads, over_reads);
    }
}

TEST(CompressCalls, ShortReadsAskForTheRestOfTheBlockAtItsPlace) {
    const std::vector<uint8_t> input = MakeInput(InputShape::Binary, 10000, 2);
    const CompressRun run = RunCompress(input, 0, 2048, ReaderShape{1000, 0});
    std::vector<CallRecord> reads;
    for (const auto& c : run.calls)
        if (c.kind == 'R') reads.push_back(c);
    std::vector<CallRecord> expected;
    std::size_t left = input.size();
    for (bool more = true; more;) {
        uint32_t got = 0;
        while (got < 4096) {
            const uint32_t n =
                static_cast<uint32_t>(std::min<std::size_t>({1000, 4096 - got, left}));
            expected.push_back({'R', BlockOffset(2048, got), 4096 - got, n, false});
            if (n == 0) {
                more = false;
                break;
            }
            got += n;
            left -= n;
        }
    }
    EXPECT_EQ(reads, expected);
}

TEST(CompressCalls, WritesAreFullBlocksThenOneLastFromOutBytes) {
    for (std::size_t size : {std::size_t{3000}, std::size_t{9000}, std::size_t{20000}}) {
        for (std::size_t extra = 0; extra < 24; ++extra) {
            const std::vector<uint8_t> input = MakeInput(InputShape::Random, size + extra, 3);
            const CompressRun run = RunCompress(input, 0, 4096);
            std::vector<CallRecord> writes;
            for (const auto& c : run.calls)
                if (c.kind == 'W') writes.push_back(c);
            ASSERT_GE(writes.size(), 2u);
            for (std::size_t k = 0; k + 1 < writes.size(); ++k) {
                EXPECT_EQ(writes[k].buffer, OutBufferOffset());
                EXPECT_EQ(writes[k].size_word, 2048u);
                EXPECT_FALSE(writes[k].size_is_out_bytes);
            }
            EXPECT_EQ(writes.back().buffer, OutBufferOffset());
            EXPECT_TRUE(writes.back().size_is_out_bytes);
            EXPECT_LE(writes.back().size_word, 2048u);
            EXPECT_EQ(run.stream.size(), 2048 * (writes.size() - 1) + writes.back().size_word);
            EXPECT_EQ(DecodeCompressedStream(run.stream).data, input);
        }
    }
}

// A stream whose end code completes an output block: that block goes out at once, when its
// last byte is complete, and the last write, with out_bytes as its size word, has 0 bytes.
TEST(CompressCalls, AStreamEndingOnABlockBoundaryEndsWithAnEmptyWrite) {
    const std::vector<uint8_t> noise = MakeInput(InputShape::Random, 6000, 42);
    int found = 0;
    for (std::size_t n = 1500; n < noise.size(); ++n) {
        const std::vector<uint8_t> input(noise.begin(),
                                         noise.begin() + static_cast<std::ptrdiff_t>(n));
        const CompressRun run = RunCompress(input, MODE_BINARY, 4096);
        const CallRecord& last = run.calls.back();
        if (last.kind != 'W' || last.size_word != 0) continue;
        ++found;
        SCOPED_TRACE("length " + std::to_string(n));
        EXPECT_TRUE(last.size_is_out_bytes);
        const DecodedStream decoded = DecodeCompressedStream(run.stream);
        ASSERT_EQ(decoded.error, "");
        EXPECT_EQ((decoded.end_bit + 16) % (8 * 2048), 0u);  // the end code fills the block
        EXPECT_EQ(decoded.data, input);
    }
    EXPECT_GT(found, 0);  // the lengths tried include such a stream
}

// Counts, for every read of a run, the writes that came before it, and checks them against the
// writes due by then: a block is encoded up to 516 bytes before its end, then the next block
// is read, so every 2048 bytes of stream complete by then have been written before that read,
// and no more.
void ExpectWritesDueBeforeEachRead(const CompressRun& run) {
    const DecodedStream decoded = DecodeCompressedStream(run.stream);
    ASSERT_EQ(decoded.error, "");
    // Writes due once the tokens that start before a data offset are sent.
    auto writes_due = [&decoded](std::size_t data_offset) {
        std::size_t at = 0;
        for (std::size_t k = 0; k < decoded.tokens.size(); ++k) {
            if (at >= data_offset) return decoded.token_bits[k] / 8 / 2048;
            at += decoded.tokens[k].copy ? decoded.tokens[k].length : 1;
        }
        return decoded.end_bit / 8 / 2048;
    };
    std::size_t writes = 0;
    std::size_t delivered = 0;
    for (const auto& c : run.calls) {
        if (c.kind == 'W') {
            ++writes;
            continue;
        }
        // Reads of block k + 1 (data from 4096 (k + 1) on) follow the encoding of block k,
        // which ends at the first token from 4096 (k + 1) - 516 on.
        const std::size_t block = delivered / 4096;
        const std::size_t expected = block == 0 ? 0 : writes_due(4096 * block - 516);
        EXPECT_EQ(writes, expected) << "read at input offset " << delivered;
        delivered += c.count;
    }
}

TEST(CompressCalls, EachBlocksWritesComeBeforeTheNextBlocksReads) {
    for (InputShape shape : ALL_SHAPES) {
        for (uint32_t mode : MODES) {
            SCOPED_TRACE(std::string(ShapeName(shape)) + " mode " + std::to_string(mode));
            const std::vector<uint8_t> input = MakeInput(shape, 9 * 4096 + 300, 4);
            ExpectWritesDueBeforeEachRead(RunCompress(input, mode, 2048, ReaderShape{0, 17}));
        }
    }
}

// Random bytes (about 9 bits each) followed by a run (almost nothing): the end of the first
// block's encoding falls at every place around the end of the first output block, where a
// write is due just before the next read.
TEST(CompressCalls, AWriteDueJustAsABlockEndsComesBeforeTheNextRead) {
    for (uint32_t noise = 1700; noise < 1950; ++noise) {
        SCOPED_TRACE("noise " + std::to_string(noise));
        std::vector<uint8_t> input = MakeInput(InputShape::Random, noise, noise);
        input.resize(2 * 4096, 0x20);
        ExpectWritesDueBeforeEachRead(RunCompress(input, MODE_BINARY, DICT_SIZES[noise % 3]));
    }
}

// ---------------------------------------------------------------------------------------
// Work area and readers

// 2047 bytes: the largest call that empties only the chain heads its offsets hash to.
TEST(CompressWorkArea, LeftoversInTheWorkAreaDoNotChangeTheStream) {
    for (InputShape shape : ALL_SHAPES) {
        for (std::size_t size : {std::size_t{2047}, std::size_t{9000}}) {
            const std::vector<uint8_t> input = MakeInput(shape, size, 5);
            for (uint32_t dict : DICT_SIZES) {
                SCOPED_TRACE(std::string(ShapeName(shape)) + " input " + std::to_string(size) +
                             " dictionary " + std::to_string(dict));
                const CompressRun zero = RunCompressor(CompressStream, input, 1, dict, {}, 0x00);
                const CompressRun ones = RunCompressor(CompressStream, input, 1, dict, {}, 0xFF);
                const CompressRun mixed = RunCompressor(CompressStream, input, 1, dict, {}, 0x5C);
                EXPECT_EQ(zero.stream, ones.stream);
                EXPECT_EQ(zero.stream, mixed.stream);
            }
        }
    }
}

struct MemoryEnds {
    const std::vector<uint8_t>* input;
    std::size_t read = 0;
    std::vector<uint8_t> stream;
};

uint32_t ReadMemoryEnd(uint8_t* buffer, uint32_t* size, void* user) {
    auto* ends = static_cast<MemoryEnds*>(user);
    const std::size_t n = std::min<std::size_t>(*size, ends->input->size() - ends->read);
    std::copy_n(ends->input->data() + ends->read, n, buffer);
    ends->read += n;
    return static_cast<uint32_t>(n);
}

void WriteMemoryEnd(uint8_t* buffer, uint32_t* size, void* user) {
    auto* ends = static_cast<MemoryEnds*>(user);
    ends->stream.insert(ends->stream.end(), buffer, buffer + *size);
}

// A work area straight from the heap: the compressor takes no decision on a byte of it that
// the call did not write. Run under valgrind (a ctest of its own), which reports any such
// decision; the sizes reach one block (the largest whose call empties only the chain heads it
// uses among them), several, and past the index's first sweep.
TEST(CompressWorkArea, UninitialisedWorkArea) {
    for (std::size_t size : {std::size_t{1}, std::size_t{2047}, std::size_t{2048},
                             std::size_t{9000}, std::size_t{140000}}) {
        const std::vector<uint8_t> input = MakeInput(InputShape::Text, size, 3);
        for (uint32_t dict : DICT_SIZES) {
            std::unique_ptr<CompressWork> work(new CompressWork);  // not value-initialised
            MemoryEnds ends{&input, 0, {}};
            const uint32_t mode = MODE_TEXT;
            ASSERT_EQ(
                CompressStream(ReadMemoryEnd, WriteMemoryEnd, work.get(), &ends, &mode, &dict),
                RESULT_OK);
            EXPECT_EQ(ends.stream, RunCompressor(CompressStream, input, 1, dict, {}, 0x00).stream)
                << size << " " << dict;
        }
    }
}

TEST(CompressReaders, PiecemealReadsGiveTheSameStreamAsWholeBlocks) {
    for (InputShape shape : ALL_SHAPES) {
        for (std::size_t size : {std::size_t{1}, std::size_t{4097}, std::size_t{8710}}) {
            const std::vector<uint8_t> input = MakeInput(shape, size, 6);
            for (uint32_t dict : DICT_SIZES) {
                SCOPED_TRACE(std::string(ShapeName(shape)) + " " + std::to_string(size) + " size " +
                             std::to_string(dict));
                const CompressRun whole = RunCompress(input, 0, dict);
                for (ReaderShape reader : {ReaderShape{1, 0}, ReaderShape{7, 0},
                                           ReaderShape{4000, 0}, ReaderShape{0, 99}}) {
                    EXPECT_EQ(RunCompress(input, 0, dict, reader).stream, whole.stream);
                }
            }
        }
    }
}

TEST(CompressReaders, ACountAboveTheNumberWantedCannotCarryTheWindowPastItsEnd) {
    const std::vector<uint8_t> input = MakeInput(InputShape::Text, 13000, 7);
    for (uint32_t dict : DICT_SIZES) {
        const CompressRun sound = RunCompress(input, 1, dict);
        const CompressRun faulty = RunCompress(input, 1, dict, ReaderShape{0, 0, 5000});
        EXPECT_EQ(faulty.stream, sound.stream);
    }
}

// ---------------------------------------------------------------------------------------
// Round trips

struct Restored {
    uint32_t result = 0;
    std::vector<uint8_t> data;
};

// The engine's own decompressor over a stream held in memory.
Restored Decompress(const std::vector<uint8_t>& stream) {
    struct Context {
        const std::vector<uint8_t>* stream;
        std::size_t next;
        Restored* out;
    };
    auto read = [](uint8_t* buffer, uint32_t* size, void* user) -> uint32_t {
        auto* ctx = static_cast<Context*>(user);
        const std::size_t n = std::min<std::size_t>(*size, ctx->stream->size() - ctx->next);
        std::copy_n(ctx->stream->data() + ctx->next, n, buffer);
        ctx->next += n;
        return static_cast<uint32_t>(n);
    };
    auto write = [](uint8_t* buffer, uint32_t* size, void* user) {
        auto* ctx = static_cast<Context*>(user);
        ctx->out->data.insert(ctx->out->data.end(), buffer, buffer + *size);
    };
    Restored out;
    Context ctx{&stream, 0, &out};
    auto work = std::make_unique<DecompressWork>();
    out.result = DecompressStream(read, write, work.get(), &ctx);
    return out;
}

TEST(CompressRoundTrip, EveryShapeAndSizeDecodesToItsInput) {
    for (InputShape shape : ALL_SHAPES) {
        for (std::size_t size : BOUNDARY_SIZES) {
            const std::vector<uint8_t> input = MakeInput(shape, size, static_cast<uint32_t>(size));
            for (uint32_t mode : MODES) {
                for (uint32_t dict : DICT_SIZES) {
                    SCOPED_TRACE(std::string(ShapeName(shape)) + " " + std::to_string(size) +
                                 " mode " + std::to_string(mode) + " size " + std::to_string(dict));
                    const CompressRun run = RunCompress(input, mode, dict);
                    ASSERT_EQ(run.result, RESULT_OK);
                    const DecodedStream decoded = DecodeCompressedStream(run.stream);
                    ASSERT_EQ(decoded.error, "");
                    EXPECT_EQ(decoded.mode, mode);
                    EXPECT_EQ(decoded.dict_bits, DictBits(dict));
                    EXPECT_TRUE(decoded.data == input);
                    const Restored restored = Decompress(run.stream);
                    EXPECT_EQ(restored.result, RESULT_OK);
                    EXPECT_TRUE(restored.data == input);
                }
            }
        }
    }
}

}  // namespace
}  // namespace brima::test
