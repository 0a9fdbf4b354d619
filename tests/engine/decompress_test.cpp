// SPDX-License-Identifier: MIT
// DecompressStream: results, output bytes and every call of the read and write functions, on
// small streams whose bytes are known, header checks, every code, and the edge cases of the
// input and output blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "brima/engine/brima_engine.h"
#include "tests/engine/decompress_harness.h"
#include "tests/engine/known_streams.h"
#include "tests/engine/stream_builder.h"

namespace brima::test {
namespace {

using Bytes = std::vector<uint8_t>;

CallEvent ReadEvent(uint32_t returned) {
    return {CallEvent::READ, DECOMPRESS_INPUT_BLOCK, returned, {}, true};
}
CallEvent WriteEvent(const Bytes& data) {
    return {CallEvent::WRITE, static_cast<uint32_t>(data.size()), 0, data, true};
}

class DecompressTest : public ::testing::Test {
protected:
    DecompressRun Run(const Bytes& input, IoPlan plan = {}, uint8_t fill = 0xCD) {
        return RunDecompress(&DecompressStream, input, std::move(plan), fill);
    }
};

// --- Streams whose bytes are known --------------------------------------------------------------

TEST_F(DecompressTest, EmptyStreamOfFourBytesIsOkWithOneWriteOfZero) {
    for (uint8_t mode : Bytes{0, 1}) {
        for (uint8_t dict_bits : Bytes{4, 5, 6}) {
            const DecompressRun run = Run(EmptyStream(mode, dict_bits));
            EXPECT_EQ(run.result, RESULT_OK);
            EXPECT_EQ(run.log,
                      (std::vector<CallEvent>{ReadEvent(4), ReadEvent(0), WriteEvent({})}));
        }
    }
}

TEST_F(DecompressTest, FourBytesWithoutEndCodeAreTruncatedNotShort) {
    // 0x82 0x02: a binary literal 0x41 and the flag of a copy, cut there. The literal's bits
    // are there, but not the 8 bits of look-ahead after it, so nothing is written.
    const DecompressRun run = Run({0, 6, 0x82, 0x02});
    EXPECT_EQ(run.result, RESULT_TRUNCATED);
    EXPECT_EQ(run.log, (std::vector<CallEvent>{ReadEvent(4), ReadEvent(0), WriteEvent({})}));
}

TEST_F(DecompressTest, EmptyStreamWithAFifthByteIsOkWithOneWriteOfZero) {
    for (uint8_t fifth : Bytes{0x00, 0x5A, 0xFF}) {
        Bytes input = EmptyStream(0, 6);
        input.push_back(fifth);
        const DecompressRun run = Run(input);
        EXPECT_EQ(run.result, RESULT_OK);
        EXPECT_EQ(run.log, (std::vector<CallEvent>{ReadEvent(5), WriteEvent({})}));
    }
}

TEST_F(DecompressTest, FirstReadUnderFourBytesIsShortInputEvenWhenMoreInputExists) {
    const Bytes input = StreamBuilder(0, 6).Literal('A').End().Bytes();
    for (uint32_t first : {1u, 2u, 3u}) {
        const DecompressRun run = Run(input, {{first}, 2048});
        EXPECT_EQ(run.result, RESULT_SHORT_INPUT);
        EXPECT_EQ(run.log, (std::vector<CallEvent>{ReadEvent(first)}));
    }
    EXPECT_EQ(Run({}).log, (std::vector<CallEvent>{ReadEvent(0)}));
    EXPECT_EQ(Run({0, 6, 0x01}).result, RESULT_SHORT_INPUT);
}

TEST_F(DecompressTest, FirstReadOfFourBytesGoesOnReadingTheStream) {
    const Bytes input = StreamBuilder(0, 6).Literal('A').End().Bytes();
    const DecompressRun run = Run(input, {{4}, 2048});
    EXPECT_EQ(run.result, RESULT_OK);
    EXPECT_EQ(run.log, (std::vector<CallEvent>{ReadEvent(4), ReadEvent(2), ReadEvent(0),
                                               WriteEvent({0x41})}));
}

TEST_F(DecompressTest, KnownStreamsGiveTheirBytesAfterALastReadOfNothing) {
    for (const KnownStream& known : KnownStreams()) {
        SCOPED_TRACE(known.name);
        const DecompressRun run = Run(known.stream);
        EXPECT_EQ(run.result, RESULT_OK);
        const auto size = static_cast<uint32_t>(known.stream.size());
        EXPECT_EQ(run.log,
                  (std::vector<CallEvent>{ReadEvent(size), ReadEvent(0), WriteEvent(known.data)}));
    }
}

// --- Header checks --------------------------------------------------------------------------

TEST_F(DecompressTest, BadDictionarySizeComesBeforeBadMode) {
    for (uint8_t dict : Bytes{0, 3, 7, 255})
        for (uint8_t mode : Bytes{0, 1, 2, 255}) {
            Bytes input = EmptyStream(mode, dict);
            input.insert(input.end(), {0x00, 0x00});
            const DecompressRun run = Run(input);
            EXPECT_EQ(run.result, RESULT_BAD_DICTIONARY_SIZE) << int(mode) << " " << int(dict);
            EXPECT_EQ(run.log, (std::vector<CallEvent>{ReadEvent(6)}));
        }
}

TEST_F(DecompressTest, BadMode) {
    for (uint8_t dict : Bytes{4, 5, 6})
        for (uint8_t mode : Bytes{2, 3, 128, 255}) {
            Bytes input = EmptyStream(mode, dict);
            input.push_back(0x00);
            const DecompressRun run = Run(input);
            EXPECT_EQ(run.result, RESULT_BAD_MODE) << int(mode) << " " << int(dict);
            EXPECT_EQ(run.log, (std::vector<CallEvent>{ReadEvent(5)}));
        }
}

// --- Literals -------------------------------------------------------------------------------

TEST_F(DecompressTest, EveryTextLiteralDecodesFromItsCode) {
    std::mt19937 rng(1);
    for (unsigned b = 0; b < 256; ++b) {
        // Alone, then between random other literals so that its code meets varied neighbours.
        StreamBuilder alone(1, 6);
        alone.Literal(static_cast<uint8_t>(b)).End();
        DecompressRun run = Run(alone.Bytes());
        EXPECT_EQ(run.result, RESULT_OK) << b;
        EXPECT_EQ(run.output, alone.output()) << b;

        StreamBuilder mixed(1, 5);
        for (int k = 0; k < 20; ++k)
            mixed.Literal(static_cast<uint8_t>(rng())).Literal(static_cast<uint8_t>(b));
        mixed.End();
        run = Run(mixed.Bytes());
        EXPECT_EQ(run.result, RESULT_OK) << b;
        EXPECT_EQ(run.output, mixed.output()) << b;
    }
}

// Every 16-bit pattern after a literal's flag bit begins with exactly one literal code, so it
// must decode to that literal, whatever follows.
TEST_F(DecompressTest, EveryBitPatternDecodesToTheLiteralWhoseCodeItBeginsWith) {
    std::vector<int> owner(1u << 13, -1);
    for (unsigned s = 0; s < 256; ++s) {
        const unsigned n = reference::TextLiteralCode().length[s];
        for (unsigned x = reference::TextLiteralCode().value[s]; x < owner.size(); x += 1u << n) {
            ASSERT_EQ(owner[x], -1);
            owner[x] = static_cast<int>(s);
        }
    }
    for (int x : owner) ASSERT_NE(x, -1);
    for (uint32_t pattern = 0; pattern < (1u << 16); ++pattern) {
        BitWriter w;
        w.PutByte(1);
        w.PutByte(6);
        w.Put(0, 1);
        w.Put(pattern, 16);
        w.PutByte(0x01);  // a copy flag, so what follows is not a run of literals
        for (int k = 0; k < 4; ++k) w.PutByte(0xFF);
        const DecompressRun run = Run(w.bytes());
        ASSERT_FALSE(run.output.empty()) << pattern;
        ASSERT_EQ(run.output[0], owner[pattern & 0x1FFF]) << pattern;
    }
}

TEST_F(DecompressTest, EveryBinaryLiteral) {
    for (uint8_t dict : Bytes{4, 5, 6}) {
        StreamBuilder sb(0, dict);
        for (unsigned b = 0; b < 256; ++b) sb.Literal(static_cast<uint8_t>(b));
        sb.End();
        const DecompressRun run = Run(sb.Bytes());
        EXPECT_EQ(run.result, RESULT_OK);
        EXPECT_EQ(run.output, sb.output());
    }
}

// --- Copies ---------------------------------------------------------------------------------

TEST_F(DecompressTest, LengthTwoCopiesTakeTwoLowDistanceBits) {
    for (uint8_t dict : Bytes{4, 5, 6})
        for (uint8_t mode : Bytes{0, 1}) {
            StreamBuilder sb(mode, dict);
            for (unsigned b = 0; b < 300; ++b) sb.Literal(static_cast<uint8_t>(b * 7 + 3));
            const std::size_t before = sb.bits().bit_count();
            sb.Copy(2, 256);
            // Flag, 3-bit length code, 8-bit distance code of u = 63, 2 low bits.
            EXPECT_EQ(sb.bits().bit_count() - before, 1u + 3 + 8 + 2);
            for (uint32_t d = 1; d <= 256; d += 17) sb.Copy(2, d);
            sb.Copy(3, 64u << dict).Copy(518, 64u << dict).Copy(2, 1).End();
            const DecompressRun run = Run(sb.Bytes());
            EXPECT_EQ(run.result, RESULT_OK);
            EXPECT_EQ(run.output, sb.output());
        }
}

TEST_F(DecompressTest, LengthThreeWithDictionaryByteFourReachesTenTwentyFourBack) {
    StreamBuilder sb(0, 4);
    for (unsigned b = 0; b < 1100; ++b) sb.Literal(static_cast<uint8_t>(b % 251));
    sb.Copy(3, 1024).Copy(3, 1).Copy(17, 1000).End();
    const DecompressRun run = Run(sb.Bytes());
    EXPECT_EQ(run.result, RESULT_OK);
    EXPECT_EQ(run.output, sb.output());
}

TEST_F(DecompressTest, EveryCopyLength) {
    for (uint8_t mode : Bytes{0, 1}) {
        StreamBuilder sb(mode, 6);
        sb.Literal('x').Literal('y').Literal('z');
        for (uint32_t len = 2; len <= 518; ++len) sb.Copy(len, len % 3 + 1).Literal('q');
        sb.End();
        const DecompressRun run = Run(sb.Bytes());
        EXPECT_EQ(run.result, RESULT_OK);
        EXPECT_EQ(run.output, sb.output());
    }
}

TEST_F(DecompressTest, CopyReachingBeforeTheFirstOutputByteYieldsZeroBytes) {
    StreamBuilder sb(1, 6);
    sb.Copy(5, 4096).Literal('a').Copy(4, 3).Copy(2, 256).Copy(518, 4000).End();
    Bytes expected = {0, 0, 0, 0, 0, 'a', 0, 0, 'a', 0, 0, 0};
    expected.resize(12 + 518, 0);
    EXPECT_EQ(sb.output(), expected);
    for (uint8_t fill : Bytes{0x00, 0xCD, 0xFF}) {
        const DecompressRun run = Run(sb.Bytes(), {}, fill);
        EXPECT_EQ(run.result, RESULT_OK);
        EXPECT_EQ(run.output, expected);
    }
}

// --- Output blocks --------------------------------------------------------------------------

// One literal, then copies at distance 1 up to `total` bytes.
StreamBuilder RunOfBytes(std::size_t total, uint8_t mode = 0) {
    StreamBuilder sb(mode, 6);
    sb.Literal('r');
    std::size_t left = total - 1;
    while (left > 0) {
        if (left == 1) {
            sb.Literal('r');
            break;
        }
        std::size_t len = left > 518 ? 518 : left;
        if (left - len == 1) --len;  // never leave a single byte
        sb.Copy(static_cast<uint32_t>(len), 1);
        left -= len;
    }
    return sb.End();
}

TEST_F(DecompressTest, MultiplesOf4096GiveFullWritesThenAWriteOfZero) {
    for (std::size_t k = 1; k <= 4; ++k) {
        const StreamBuilder sb = RunOfBytes(4096 * k);
        ASSERT_EQ(sb.output().size(), 4096 * k);
        const DecompressRun run = Run(sb.Bytes());
        EXPECT_EQ(run.result, RESULT_OK);
        std::vector<uint32_t> sizes(k, 4096);
        sizes.push_back(0);
        EXPECT_EQ(run.write_sizes(), sizes);
        EXPECT_EQ(run.output, sb.output());
        EXPECT_TRUE(run.conventions_ok());
    }
}

TEST_F(DecompressTest, OneLiteralAndSixteenLongestCopies) {
    StreamBuilder sb(0, 6);
    sb.Literal('z');
    for (int k = 0; k < 16; ++k) sb.Copy(518, 1);
    sb.End();
    ASSERT_EQ(sb.output().size(), 8289u);
    const DecompressRun run = Run(sb.Bytes());
    EXPECT_EQ(run.result, RESULT_OK);
    EXPECT_EQ(run.write_sizes(), (std::vector<uint32_t>{4096, 4096, 97}));
    EXPECT_EQ(run.output, sb.output());
}

TEST_F(DecompressTest, LongestCopyStartingOnTheLastPendingPlace) {
    // 4095 distinct-ish bytes put out_pos at 8191; the copy of 518 ends at 8709.
    for (uint8_t mode : Bytes{0, 1}) {
        StreamBuilder sb(mode, 6);
        for (unsigned k = 0; k < 4095; ++k) sb.Literal(static_cast<uint8_t>((k * 13) ^ (k >> 8)));
        sb.Copy(518, 700);
        // Then copies reaching far back across the moved window.
        sb.Copy(100, 4096).Copy(518, 4096).Copy(3, 1).Copy(2, 256).Literal('e').End();
        const DecompressRun run = Run(sb.Bytes());
        EXPECT_EQ(run.result, RESULT_OK);
        EXPECT_EQ(run.write_sizes(), (std::vector<uint32_t>{4096, 517 + 100 + 518 + 3 + 2 + 1}));
        EXPECT_EQ(run.output, sb.output());
    }
}

// --- Input: pieces, truncation, trailing bytes ------------------------------------------------

StreamBuilder MixedStream(uint8_t mode, uint8_t dict, std::size_t tokens, uint32_t seed) {
    std::mt19937 engine(seed);
    auto rng = [&engine] { return static_cast<uint32_t>(engine()); };
    StreamBuilder sb(mode, dict);
    const std::string text = "the quick brown fox jumps over the lazy dog; {int x = 0;}\n";
    for (std::size_t t = 0; t < tokens; ++t) {
        const std::size_t have = sb.output().size();
        if (have < 3 || rng() % 3 == 0) {
            sb.Literal(static_cast<uint8_t>(rng() % 4 ? text[rng() % text.size()] : rng()));
        } else {
            const uint32_t len = rng() % 8 == 0 ? 2 + rng() % 517 : 2 + rng() % 12;
            const uint32_t reach = MaxDistance(len, dict);
            sb.Copy(len, 1 + rng() % std::min<uint32_t>(reach, static_cast<uint32_t>(have)));
        }
    }
    return sb.End();
}

TEST_F(DecompressTest, PiecesOfOneByteGiveTheSameOutputAndResult) {
    for (uint8_t mode : Bytes{0, 1}) {
        const StreamBuilder sb = MixedStream(mode, 5, 3000, 7);
        const DecompressRun whole = Run(sb.Bytes());
        EXPECT_EQ(whole.result, RESULT_OK);
        EXPECT_EQ(whole.output, sb.output());
        for (uint32_t first : {5u, 6u, 100u}) {
            const DecompressRun piecewise = Run(sb.Bytes(), {{first}, 1});
            EXPECT_EQ(piecewise.result, RESULT_OK);
            EXPECT_EQ(piecewise.output, whole.output);
            EXPECT_EQ(piecewise.write_sizes(), whole.write_sizes());
            // Every byte after the first piece came in its own read, then one read of 0.
            EXPECT_EQ(piecewise.reads(), 1 + (sb.Bytes().size() - first) + 1);
            EXPECT_TRUE(piecewise.conventions_ok());
        }
    }
}

TEST_F(DecompressTest, ReadsComeOnlyWhenTheBufferIsUsedUp) {
    const StreamBuilder sb = MixedStream(1, 6, 20000, 3);
    const std::size_t size = sb.Bytes().size();
    ASSERT_GT(size, 3 * 2048u);
    const DecompressRun run = Run(sb.Bytes());
    EXPECT_EQ(run.result, RESULT_OK);
    EXPECT_EQ(run.output, sb.output());
    // Full blocks, the partial last one, then the read of 0 after the end code.
    std::vector<uint32_t> counts;
    for (const CallEvent& e : run.log)
        if (e.kind == CallEvent::READ) counts.push_back(e.returned);
    std::vector<uint32_t> expected(size / 2048, 2048);
    if (size % 2048) expected.push_back(static_cast<uint32_t>(size % 2048));
    expected.push_back(0);
    EXPECT_EQ(counts, expected);
    EXPECT_TRUE(run.conventions_ok());
}

TEST_F(DecompressTest, ReadsAndWritesInterleaveAsTheStreamIsConsumed) {
    // A long run compresses well: the first output block fills before the first input block
    // is used up, and later blocks need more input.
    StreamBuilder sb(0, 6);
    for (unsigned k = 0; k < 2000; ++k) sb.Literal(static_cast<uint8_t>(k));
    for (int k = 0; k < 8; ++k) sb.Copy(518, 1);
    for (unsigned k = 0; k < 3000; ++k) sb.Literal(static_cast<uint8_t>(k * 3));
    sb.End();
    const DecompressRun run = Run(sb.Bytes());
    EXPECT_EQ(run.result, RESULT_OK);
    EXPECT_EQ(run.output, sb.output());
    std::string order;
    for (const CallEvent& e : run.log) order += e.kind == CallEvent::READ ? 'R' : 'W';
    // Stream: 2 + (2000 * 9 + 8 * 24 + 3000 * 9 + 16) / 8 = 5653 bytes, read as 2048, 2048,
    // 1557, 0. The literals end at byte 2252 (second block); the copies then fill the first
    // output block. Output byte 8192 is literal 2048 of the last 3000, at stream byte 4580
    // (third block); the end code's look-ahead read comes before the final write.
    EXPECT_EQ(order, "RRWRWRW") << ::testing::PrintToString(run.log);
}

TEST_F(DecompressTest, CutStreamIsTruncatedWithEveryDecodedByteWritten) {
    for (uint8_t mode : Bytes{0, 1}) {
        const StreamBuilder sb = MixedStream(mode, 6, 400, 11 + mode);
        const Bytes full = sb.Bytes();
        for (std::size_t size = 5; size < full.size(); ++size) {
            const Bytes cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(size));
            const auto [out_size, ended] = sb.DecodedPrefix(size);
            ASSERT_FALSE(ended);
            const DecompressRun run = Run(cut);
            ASSERT_EQ(run.result, RESULT_TRUNCATED) << size;
            ASSERT_EQ(run.output.size(), out_size) << size;
            ASSERT_TRUE(std::equal(run.output.begin(), run.output.end(), sb.output().begin()));
            ASSERT_EQ(run.log.back().kind, CallEvent::WRITE);
            ASSERT_EQ(run.reads(), 2u);
            // The same cut handed out byte by byte.
            const DecompressRun piecewise = Run(cut, {{5}, 1});
            ASSERT_EQ(piecewise.result, RESULT_TRUNCATED) << size;
            ASSERT_EQ(piecewise.output, run.output) << size;
            ASSERT_EQ(piecewise.reads(), size - 5 + 2) << size;
        }
    }
}

TEST_F(DecompressTest, CutInsideTheEndCode) {
    // Literal 'A' (9 bits), then the end code's 16 bits: bits 9..24 of the stream.
    const Bytes full = StreamBuilder(0, 6).Literal('A').End().Bytes();
    ASSERT_EQ(full.size(), 6u);
    const DecompressRun run = Run({full.begin(), full.end() - 1});
    EXPECT_EQ(run.result, RESULT_TRUNCATED);
    EXPECT_EQ(run.log, (std::vector<CallEvent>{ReadEvent(5), ReadEvent(0), WriteEvent({'A'})}));
}

TEST_F(DecompressTest, BytesAfterTheEndCodeAreIgnored) {
    for (uint8_t mode : Bytes{0, 1}) {
        const StreamBuilder sb = MixedStream(mode, 4, 500, 5);
        const DecompressRun plain = Run(sb.Bytes());
        ASSERT_EQ(plain.result, RESULT_OK);
        ASSERT_EQ(plain.output, sb.output());
        std::mt19937 rng(9);
        for (std::size_t junk : {1u, 2u, 100u, 3000u}) {
            Bytes input = sb.Bytes();
            for (std::size_t k = 0; k < junk; ++k) input.push_back(static_cast<uint8_t>(rng()));
            const DecompressRun run = Run(input);
            EXPECT_EQ(run.result, RESULT_OK);
            EXPECT_EQ(run.output, sb.output());
            EXPECT_EQ(run.write_sizes(), plain.write_sizes());
            // The stream's bytes are all in the first read, and junk follows them in it.
            if (sb.Bytes().size() < 2048) {
                EXPECT_EQ(run.reads(), 1u);
            }
        }
    }
}

// A read function that claims more bytes than the block holds must not make the decompressor
// read past in_buffer: the count is taken as the block.
TEST_F(DecompressTest, ReadCountAboveTheBlockIsTakenAsTheBlock) {
    const StreamBuilder sb = MixedStream(1, 6, 4000, 41);
    const Bytes stream = sb.Bytes();
    ASSERT_GT(stream.size(), 2 * DECOMPRESS_INPUT_BLOCK);
    struct Source {
        const Bytes& in;
        std::size_t pos;
        Bytes out;
    } source{stream, 0, {}};
    auto read = [](uint8_t* buffer, uint32_t* size, void* user) -> uint32_t {
        auto* src = static_cast<Source*>(user);
        const std::size_t n = std::min<std::size_t>(*size, src->in.size() - src->pos);
        if (n > 0) std::memcpy(buffer, src->in.data() + src->pos, n);
        src->pos += n;
        // Claims the whole block and more whenever anything is left.
        return n == 0 ? 0u : DECOMPRESS_INPUT_BLOCK + 1000;
    };
    auto write = [](uint8_t* buffer, uint32_t* size, void* user) {
        auto* src = static_cast<Source*>(user);
        src->out.insert(src->out.end(), buffer, buffer + *size);
    };
    auto work = std::make_unique<DecompressWork>();
    const uint32_t result = DecompressStream(read, write, work.get(), &source);
    // The last block is short, so what follows the stream in it is whatever the buffer held;
    // the end code comes before that, and the output is the stream's.
    EXPECT_EQ(result, RESULT_OK);
    EXPECT_EQ(source.out, sb.output());
}

TEST_F(DecompressTest, WorkAreaContentOnEntryDoesNotMatter) {
    const StreamBuilder sb = MixedStream(1, 6, 5000, 21);
    const DecompressRun a = Run(sb.Bytes(), {}, 0x00);
    const DecompressRun b = Run(sb.Bytes(), {}, 0xFF);
    const DecompressRun c = Run(sb.Bytes(), {}, 0x5A);
    EXPECT_EQ(a.log, b.log);
    EXPECT_EQ(a.log, c.log);
    EXPECT_EQ(a.output, sb.output());
}

// Run under valgrind too (tests/engine/CMakeLists.txt), which shows that nothing uninitialised
// is read: the work area comes straight from the heap.
TEST_F(DecompressTest, UninitialisedWorkArea) {
    for (uint8_t mode : Bytes{0, 1}) {
        const StreamBuilder sb = MixedStream(mode, 6, 6000, 31);
        Bytes input = sb.Bytes();
        input.insert(input.end(), 10, 0x77);
        std::unique_ptr<DecompressWork> work(new DecompressWork);
        const DecompressRun run = RunDecompressOn(&DecompressStream, input, {{7}, 301}, work.get());
        EXPECT_EQ(run.result, RESULT_OK);
        EXPECT_EQ(run.output, sb.output());
        // A copy reaching before the first output byte, from an uninitialised work area.
        std::unique_ptr<DecompressWork> fresh(new DecompressWork);
        StreamBuilder early(mode, 6);
        early.Copy(300, 4096).Literal(1).Copy(10, 2).End();
        const DecompressRun zeros =
            RunDecompressOn(&DecompressStream, early.Bytes(), {}, fresh.get());
        EXPECT_EQ(zeros.result, RESULT_OK);
        EXPECT_EQ(zeros.output, early.output());
    }
}

}  // namespace
}  // namespace brima::test
