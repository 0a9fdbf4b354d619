// SPDX-License-Identifier: MIT
// The engine's DecompressStream pinned against the reference decoder on random input: random
// valid streams (random tokens, both modes, every dictionary size, cut at random places,
// followed by random bytes or not) and random garbage, handed out in random pieces. The engine
// must give the reference's result and output, through exactly the calls of read and write
// that the reference's decoding makes due (ExpectedRun).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "brima/engine/brima_engine.h"
#include "brima/engine/compress/compress_work.h"
#include "tests/engine/decompress_harness.h"
#include "tests/engine/stream_builder.h"

namespace brima::test {
namespace {

using Bytes = std::vector<uint8_t>;

class Random {
public:
    explicit Random(uint32_t seed) : engine_(seed) {}
    uint32_t Below(uint32_t n) { return static_cast<uint32_t>(engine_() % n); }
    bool OneIn(uint32_t n) { return Below(n) == 0; }
    uint8_t Byte() { return static_cast<uint8_t>(engine_()); }

private:
    std::mt19937 engine_;
};

// Tokens shaped like compressed text: many literals from a small alphabet, short copies,
// some long ones and runs; distances sometimes reaching before the first output byte.
StreamBuilder RandomStream(Random& rng, std::size_t tokens) {
    const auto mode = static_cast<uint8_t>(rng.Below(2));
    const auto dict = static_cast<uint8_t>(4 + rng.Below(3));
    StreamBuilder sb(mode, dict);
    static const std::string alphabet = "etaoin shrdlu\n\t{};()<>=+-*/#_ETAOINSHRDLU0123456789";
    for (std::size_t t = 0; t < tokens; ++t) {
        const uint32_t kind = rng.Below(10);
        if (kind < 5) {
            sb.Literal(rng.OneIn(8)
                           ? rng.Byte()
                           : static_cast<uint8_t>(
                                 alphabet[rng.Below(static_cast<uint32_t>(alphabet.size()))]));
            continue;
        }
        uint32_t length;
        if (kind < 8)
            length = 2 + rng.Below(9);
        else if (kind < 9)
            length = 2 + rng.Below(60);
        else
            length = 2 + rng.Below(517);
        const uint32_t reach = MaxDistance(length, dict);
        const auto have = static_cast<uint32_t>(sb.output().size());
        uint32_t distance;
        if (rng.OneIn(4))
            distance = 1 + rng.Below(16);  // overlapping copies, runs
        else if (have > 0 && !rng.OneIn(20))
            distance = 1 + rng.Below(std::min(reach, have));
        else
            distance = 1 + rng.Below(reach);
        sb.Copy(length, distance);
    }
    return sb;
}

IoPlan RandomPlan(Random& rng) {
    IoPlan plan;
    switch (rng.Below(5)) {
        case 0:  // whole blocks
            break;
        case 1:  // one byte at a time after a first read
            plan.pieces = {5 + rng.Below(40)};
            plan.rest = 1;
            break;
        case 2:  // small pieces
            plan.pieces = {5 + rng.Below(100)};
            plan.rest = 1 + rng.Below(16);
            break;
        default:  // random pieces, now and then a first read too short
            for (int k = 0; k < 64; ++k) plan.pieces.push_back(1 + rng.Below(2048));
            if (rng.OneIn(20)) plan.pieces[0] = rng.Below(6);
            plan.rest = 1 + rng.Below(2048);
            break;
    }
    plan.scribble_written = rng.OneIn(3);
    return plan;
}

void ExpectSameRun(const Bytes& input, const IoPlan& plan, uint8_t fill, const std::string& what) {
    const DecompressRun fast = RunDecompress(&brima::DecompressStream, input, plan, fill);
    const DecompressRun expected = ExpectedRun(input, plan);
    ASSERT_EQ(fast.result, expected.result) << what;
    ASSERT_EQ(fast.log.size(), expected.log.size()) << what;
    for (std::size_t k = 0; k < fast.log.size(); ++k)
        ASSERT_EQ(fast.log[k], expected.log[k]) << what << ", call " << k;
    ASSERT_TRUE(fast.conventions_ok()) << what;
}

TEST(DecompressEquivalence, RandomValidStreamsCutAndPiecewise) {
    Random rng(20240601);
    for (int round = 0; round < 1500; ++round) {
        const std::size_t tokens = rng.OneIn(10) ? 2000 + rng.Below(20000) : rng.Below(600);
        StreamBuilder sb = RandomStream(rng, tokens);
        const bool ended = !rng.OneIn(6);
        if (ended) sb.End();
        Bytes input = sb.Bytes();
        if (rng.OneIn(3)) input.resize(rng.Below(static_cast<uint32_t>(input.size()) + 1));
        if (rng.OneIn(3))
            for (uint32_t k = rng.Below(3000); k > 0; --k) input.push_back(rng.Byte());
        const IoPlan plan = RandomPlan(rng);
        ExpectSameRun(input, plan, rng.Byte(), "round " + std::to_string(round));
        if (HasFatalFailure()) return;
    }
}

TEST(DecompressEquivalence, RandomGarbage) {
    Random rng(77);
    for (int round = 0; round < 1500; ++round) {
        Bytes input(rng.Below(12000));
        const uint32_t style = rng.Below(4);
        for (uint8_t& b : input) {
            switch (style) {
                case 0: b = rng.Byte(); break;
                case 1: b = rng.OneIn(4) ? rng.Byte() : 0x00; break;  // mostly literals/long codes
                case 2: b = rng.OneIn(4) ? rng.Byte() : 0xFF; break;  // mostly copy heads
                default: b = static_cast<uint8_t>(rng.Byte() & rng.Byte()); break;
            }
        }
        if (input.size() >= 2 && !rng.OneIn(10)) {
            input[0] = static_cast<uint8_t>(rng.Below(2));
            input[1] = static_cast<uint8_t>(4 + rng.Below(3));
        }
        const IoPlan plan = RandomPlan(rng);
        ExpectSameRun(input, plan, rng.Byte(), "round " + std::to_string(round));
        if (HasFatalFailure()) return;
    }
}

// Streams of a few tokens whose first read delivers them whole, or all but their last bytes,
// or with a few bytes after them: the decompressor decodes such a first read from one word
// of bits, and must hand over to its other readers at the same place, with the same calls.
TEST(DecompressEquivalence, StreamsInAFirstReadOfAFewBytesAgree) {
    Random rng(41);
    for (int round = 0; round < 6000; ++round) {
        const auto mode = static_cast<uint8_t>(rng.Below(2));
        const auto dict = static_cast<uint8_t>(4 + rng.Below(3));
        StreamBuilder sb(mode, dict);
        for (uint32_t k = rng.Below(7); k > 0; --k) {
            if (rng.OneIn(5))
                sb.Copy(2 + rng.Below(rng.OneIn(4) ? 517 : 9), 1 + rng.Below(MaxDistance(2, dict)));
            else
                sb.Literal(rng.OneIn(3) ? rng.Byte() : static_cast<uint8_t>('a' + rng.Below(26)));
        }
        if (!rng.OneIn(8)) sb.End();
        Bytes input = sb.Bytes();
        if (rng.OneIn(6))
            input.resize(input.size() - rng.Below(static_cast<uint32_t>(input.size())));
        for (uint32_t k = rng.Below(4) == 0 ? rng.Below(10) : 0; k > 0; --k)
            input.push_back(rng.Byte());
        IoPlan plan;
        if (rng.OneIn(2)) {
            plan.pieces = {4 + rng.Below(9)};
            plan.rest = 1 + rng.Below(3);
        }
        ExpectSameRun(input, plan, rng.Byte(), "round " + std::to_string(round));
        if (HasFatalFailure()) return;
    }
}

// Every value of the first 13 bits of a token (as many as the fast path's primary table
// looks at), in both modes and under every dictionary-size byte, followed by random bits: the
// first tokens decode through the fast path's primary entries, and must agree with the
// reference whatever they are.
TEST(DecompressEquivalence, EveryPrimaryEntryAgreesWithTheReference) {
    constexpr unsigned PRIMARY_BITS = 13;
    Random rng(12);
    for (uint8_t mode : Bytes{0, 1})
        for (uint8_t dict : Bytes{4, 5, 6})
            for (uint32_t x = 0; x < (1u << PRIMARY_BITS); ++x)
                for (int suffix = 0; suffix < 3; ++suffix) {
                    BitWriter w;
                    w.PutByte(mode);
                    w.PutByte(dict);
                    w.Put(x, PRIMARY_BITS);
                    for (int k = 0; k < 48; ++k) w.Put(rng.Byte(), 8);
                    ExpectSameRun(w.bytes(), {}, 0xCD,
                                  "mode " + std::to_string(mode) + " dict " + std::to_string(dict) +
                                      " bits " + std::to_string(x));
                    if (HasFatalFailure()) return;
                }
}

// Copies of every length with every high distance part u, and the lowest and highest low
// bits under it, between literals: every kind of token the fast path tells apart (whole copies
// of every length it takes in one step, copies whose distance code runs past its first
// look-up, copies whose extra length bits do, and the block copy's handover to the byte-wise
// copy for long ones), in both modes and under every dictionary-size byte. A wrong length,
// distance or bit count in any of them shows as different output or a different call log.
TEST(DecompressEquivalence, EveryCopyLengthWithEveryDistanceCodeAgrees) {
    Random rng(31);
    for (uint8_t mode : Bytes{0, 1})
        for (uint8_t dict : Bytes{4, 5, 6})
            for (uint32_t length = 2; length <= 518; ++length) {
                StreamBuilder sb(mode, dict);
                for (int k = 0; k < 64; ++k) sb.Literal(rng.Byte());
                const unsigned low = LowDistanceBits(length, dict);
                for (uint32_t u = 0; u < 64; ++u)
                    for (uint32_t l : {0u, (1u << low) - 1}) {
                        sb.Copy(length, (u << low | l) + 1);
                        sb.Literal(rng.Byte());
                    }
                sb.End();
                const IoPlan plan = RandomPlan(rng);
                ExpectSameRun(sb.Bytes(), plan, 0xCD,
                              "mode " + std::to_string(mode) + " dict " + std::to_string(dict) +
                                  " length " + std::to_string(length));
                if (HasFatalFailure()) return;
            }
}

// Short copies at every short distance, below, at and above their length: the block copy of
// the fast path is the copy itself only from a distance of 16 or of the length on, and below
// that hands the copy to the byte-wise one, which repeats the last bytes.
TEST(DecompressEquivalence, ShortCopiesAtEveryShortDistanceAgree) {
    Random rng(32);
    for (uint8_t mode : Bytes{0, 1})
        for (uint8_t dict : Bytes{4, 5, 6}) {
            StreamBuilder sb(mode, dict);
            for (int k = 0; k < 40; ++k) sb.Literal(rng.Byte());
            for (uint32_t length = 2; length <= 72; ++length)
                for (uint32_t distance = 1; distance <= 40; ++distance) {
                    if (distance > MaxDistance(length, dict)) continue;
                    sb.Copy(length, distance);
                    sb.Literal(rng.Byte());
                }
            sb.End();
            ExpectSameRun(sb.Bytes(), {}, 0xCD,
                          "mode " + std::to_string(mode) + " dict " + std::to_string(dict));
            if (HasFatalFailure()) return;
            ASSERT_EQ(RunDecompress(&brima::DecompressStream, sb.Bytes()).output, sb.output());
        }
}

// Each kind of token as the one that takes the output past place 8192, from every place
// shortly before it: the flush comes right after that token, in the fast path as in the
// byte-wise one, whatever the token and wherever the input blocks end. A write function that
// scribbles on what it took makes a flush one token late visible in the history. Two short
// text literals are one look-up of the fast path: when the first completes the block, the
// block is written as the byte-wise reader writes it, and the second follows in the next.
TEST(DecompressEquivalence, EveryTokenKindCrossingTheOutputBlockEndAgrees) {
    struct Kind {
        const char* name;
        bool literal;
        uint8_t byte;
        uint32_t length, distance;
        int then = -1;  // a literal right after the token's, if any
    };
    const Kind kinds[] = {
        {"short literal", true, 'e', 0, 0},
        {"long text literal", true, 0x80, 0, 0},
        {"two short literals", true, 'e', 0, 0, 't'},
        {"short copy", false, 0, 3, 40},
        {"copy with extra bits", false, 0, 20, 300},
        {"copy, far distance", false, 0, 5, 4000},
        {"copy of 71", false, 0, 71, 100},
        {"copy of 200", false, 0, 200, 3000},
        {"overlapping copy", false, 0, 30, 3},
    };
    Random rng(33);
    for (uint8_t mode : Bytes{0, 1})
        for (const Kind& kind : kinds)
            for (uint32_t before = 8192 - 140; before < 8192; ++before) {
                StreamBuilder sb(mode, 6);
                while (sb.output().size() + 300 < before)
                    sb.Copy(100 + rng.Below(200), 1 + rng.Below(4096));
                while (sb.output().size() < before) sb.Literal(rng.Byte());
                if (kind.literal)
                    sb.Literal(kind.byte);
                else
                    sb.Copy(kind.length, kind.distance);
                if (kind.then >= 0) sb.Literal(static_cast<uint8_t>(kind.then));
                for (int k = 0; k < 20; ++k) sb.Copy(4, 1 + rng.Below(4000));
                sb.End();
                IoPlan plan = RandomPlan(rng);
                plan.scribble_written = true;
                ExpectSameRun(sb.Bytes(), plan, 0xCD,
                              std::string(kind.name) + " mode " + std::to_string(mode) + " after " +
                                  std::to_string(before));
                if (HasFatalFailure()) return;
            }
}

// Streams as the compressor writes them, from text-like and binary-like input in every mode and
// dictionary size, read in random pieces: the input comes back, and the call logs agree.
std::vector<uint8_t> CompressForTest(const Bytes& input, uint32_t mode, uint32_t dict_size) {
    struct Io {
        const Bytes& in;
        std::size_t pos = 0;
        Bytes out;
    } io{input, 0, {}};
    auto read = [](uint8_t* buffer, uint32_t* size, void* user) -> uint32_t {
        auto* p = static_cast<Io*>(user);
        const auto n = static_cast<uint32_t>(std::min<std::size_t>(*size, p->in.size() - p->pos));
        if (n > 0) std::memcpy(buffer, p->in.data() + p->pos, n);
        p->pos += n;
        return n;
    };
    auto write = [](uint8_t* buffer, uint32_t* size, void* user) {
        auto* p = static_cast<Io*>(user);
        p->out.insert(p->out.end(), buffer, buffer + *size);
    };
    auto work = std::make_unique<CompressWork>();
    EXPECT_EQ(CompressStream(read, write, work.get(), &io, &mode, &dict_size), RESULT_OK);
    return io.out;
}

TEST(DecompressEquivalence, CompressorStreamsRoundTrip) {
    Random rng(99);
    static const char* const words[] = {"int",  "return",   "struct",    "static", "const",
                                        "void", "#include", "<stdio.h>", "if",     "(x)",
                                        "{",    "}",        ";",         "\n",     "    ",
                                        "\t",   "0x7FFF",   "the",       "of",     "data"};
    Bytes text;
    while (text.size() < 300000) {
        const std::string w = words[rng.Below(20)];
        text.insert(text.end(), w.begin(), w.end());
        text.push_back(rng.OneIn(8) ? '\n' : ' ');
    }
    Bytes binary(120000);
    for (std::size_t k = 0; k < binary.size(); ++k)
        binary[k] = rng.OneIn(3) ? rng.Byte() : static_cast<uint8_t>(k % 251 ^ (k >> 9));
    for (const Bytes* input : {&text, &binary})
        for (uint32_t mode : {MODE_BINARY, MODE_TEXT})
            for (uint32_t dict_size : {1024u, 2048u, 4096u}) {
                const Bytes stream = CompressForTest(*input, mode, dict_size);
                const IoPlan plan = RandomPlan(rng);
                const DecompressRun run = RunDecompress(&brima::DecompressStream, stream, plan);
                ASSERT_EQ(run.result, RESULT_OK);
                if (!plan.scribble_written) {
                    ASSERT_EQ(run.output, *input) << mode << " " << dict_size;
                }
                ExpectSameRun(
                    stream, plan, 0x00,
                    "mode " + std::to_string(mode) + " dict " + std::to_string(dict_size));
                if (HasFatalFailure()) return;
            }
}

// Long streams cross many input and output blocks; random pieces move the block ends around.
TEST(DecompressEquivalence, LongStreamsInRandomPieces) {
    Random rng(5);
    for (int round = 0; round < 12; ++round) {
        StreamBuilder sb = RandomStream(rng, 200000);
        sb.End();
        const Bytes input = sb.Bytes();
        const IoPlan plan = RandomPlan(rng);
        const DecompressRun fast = RunDecompress(&brima::DecompressStream, input, plan);
        ASSERT_EQ(fast.result, RESULT_OK);
        // A write function that overwrites what it took changes the history, not the calls.
        if (!plan.scribble_written) {
            ASSERT_EQ(fast.output, sb.output()) << round;
        }
        ExpectSameRun(input, plan, 0xCD, "round " + std::to_string(round));
        if (HasFatalFailure()) return;
    }
}

}  // namespace
}  // namespace brima::test
