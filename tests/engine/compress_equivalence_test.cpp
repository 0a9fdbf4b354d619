// SPDX-License-Identifier: MIT
// The engine's CompressStream against the reference compressor: for inputs of every shape and
// many sizes, both modes, all three dictionary sizes and read functions that hand out random
// pieces, the two must write the same stream through the same sequence of calls (reads to the
// same places of the block, same size words and counts, same order of reads and writes).
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "brima/engine/brima_engine.h"
#include "tests/engine/compress_harness.h"
#include "tests/engine/compress_inputs.h"
#include "tests/engine/reference/compress_reference.h"

namespace brima::test {
namespace {

void ExpectSameAsReference(const std::vector<uint8_t>& input, uint32_t mode, uint32_t dict,
                           ReaderShape reader, const std::string& what) {
    SCOPED_TRACE(what + " size " + std::to_string(input.size()) + " mode " + std::to_string(mode) +
                 " dict " + std::to_string(dict) + " piece " + std::to_string(reader.piece) +
                 " seed " + std::to_string(reader.seed));
    const CompressRun fast = RunCompressor(CompressStream, input, mode, dict, reader);
    const CompressRun plain = RunCompressor(reference::CompressStream, input, mode, dict, reader);
    EXPECT_EQ(fast.result, plain.result);
    ASSERT_EQ(fast.stream.size(), plain.stream.size());
    EXPECT_TRUE(fast.stream == plain.stream);
    ASSERT_EQ(fast.calls.size(), plain.calls.size());
    for (std::size_t k = 0; k < fast.calls.size(); ++k)
        ASSERT_TRUE(SameCall(fast.calls[k], plain.calls[k]))
            << "call " << k << ": " << fast.calls[k] << " against " << plain.calls[k];
}

TEST(CompressEquivalence, BoundarySizesGiveTheReferenceStreamAndCalls) {
    uint32_t seed = 1;
    for (InputShape shape : ALL_SHAPES) {
        for (std::size_t size : BOUNDARY_SIZES) {
            const std::vector<uint8_t> input = MakeInput(shape, size, seed++);
            for (uint32_t mode : MODES) {
                for (uint32_t dict : DICT_SIZES) {
                    ExpectSameAsReference(input, mode, dict, {}, ShapeName(shape));
                    ExpectSameAsReference(input, mode, dict, ReaderShape{0, seed},
                                          ShapeName(shape));
                }
            }
        }
    }
}

TEST(CompressEquivalence, RandomInputsAndPiecesGiveTheReferenceStreamAndCalls) {
    std::mt19937 rng(77);
    auto below = [&rng](uint32_t n) { return RandomBelow(rng, n); };
    for (int round = 0; round < 120; ++round) {
        const InputShape shape = ALL_SHAPES[below(6)];
        const std::size_t size = below(4) == 0 ? below(600) : below(40000);
        const std::vector<uint8_t> input = MakeInput(shape, size, below(1u << 30));
        ReaderShape reader;
        switch (below(3)) {
            case 0: break;
            case 1: reader.piece = 1 + below(5000); break;
            default: reader.seed = 1 + below(1000); break;
        }
        ExpectSameAsReference(input, below(2), DICT_SIZES[below(3)], reader, ShapeName(shape));
    }
}

// Inputs pieced together from stretches of different shapes, so that runs, repeats and noise
// meet at every kind of place relative to the block boundaries.
TEST(CompressEquivalence, MixedStretchesGiveTheReferenceStreamAndCalls) {
    std::mt19937 rng(78);
    auto below = [&rng](uint32_t n) { return RandomBelow(rng, n); };
    for (int round = 0; round < 60; ++round) {
        std::vector<uint8_t> input;
        const uint32_t target = below(50000);
        while (input.size() < target) {
            const std::vector<uint8_t> part =
                MakeInput(ALL_SHAPES[below(6)], 1 + below(3000), below(1u << 30));
            input.insert(input.end(), part.begin(), part.end());
            // Sometimes repeat an earlier stretch, near or far.
            if (below(3) == 0 && input.size() > 600) {
                const std::size_t from = below(static_cast<uint32_t>(input.size() - 520));
                const std::size_t len = 1 + below(520);
                for (std::size_t k = 0; k < len; ++k) input.push_back(input[from + k]);
            }
        }
        ExpectSameAsReference(input, below(2), DICT_SIZES[below(3)], ReaderShape{0, 1 + below(99)},
                              "mixed");
    }
}

// Where a block's encoding ends just as the stream completes an output block, the write of that
// block is due before the next read. Random bytes (about 9 bits each) followed by a run (almost
// nothing) put the end of the first block's encoding at every place around the end of the
// first output block; many inputs of several blocks cover the later ones.
TEST(CompressEquivalence, WritesDueAtEveryBlockEndComeBeforeTheNextRead) {
    for (uint32_t noise = 1700; noise < 1950; ++noise) {
        std::vector<uint8_t> input = MakeInput(InputShape::Random, noise, noise);
        input.resize(3 * 4096, 0x20);
        ExpectSameAsReference(input, MODE_BINARY, DICT_SIZES[noise % 3], {}, "noise then run");
    }
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        const InputShape shape = seed % 2 == 0 ? InputShape::Random : InputShape::Text;
        const std::vector<uint8_t> input = MakeInput(shape, 6 * 4096 + seed, seed);
        ExpectSameAsReference(input, seed % 3 == 0 ? 0 : 1, DICT_SIZES[seed % 3], {},
                              ShapeName(shape));
    }
}

// Runs of one byte value far longer than a dictionary, whose offsets are linked in a row as
// counts: a run after another of the same value (its first offsets linked to the older run),
// runs of other values back to back, runs ending at many places in a block, text between
// them that repeats across a run, and a run over the wrap of positions round 2^16.
TEST(CompressEquivalence, LongRunsOfOneByteGiveTheReferenceStream) {
    const std::vector<uint8_t> text = MakeInput(InputShape::Text, 3000, 12);
    for (uint32_t round = 0; round < 6; ++round) {
        std::vector<uint8_t> input;
        for (uint32_t part = 0; part < 5; ++part) {
            const std::size_t n = 5000 + (round * 7919 + part * 104729) % 30000;
            input.insert(input.end(), n, static_cast<uint8_t>(part % 3 == 2 ? 0x41 : 0x00));
            const std::size_t between = part % 2 == 0 ? 0 : 1 + (round * 31 + part) % 2999;
            input.insert(input.end(), text.begin(),
                         text.begin() + static_cast<std::ptrdiff_t>(between));
        }
        ExpectSameAsReference(input, round % 2, DICT_SIZES[round % 3], {}, "runs");
    }
    std::vector<uint8_t> wrapping(65536 - 3000);
    for (std::size_t k = 0; k < wrapping.size(); ++k) wrapping[k] = text[k % text.size()];
    wrapping.insert(wrapping.end(), 20000, 0x00);
    wrapping.insert(wrapping.end(), text.begin(), text.end());
    ExpectSameAsReference(wrapping, MODE_TEXT, 4096, {}, "run over the wrap");
}

// Long inputs, where positions wrap round 2^16 many times: a byte sequence that turns up again
// just after (or before) a multiple of 65536 bytes must not be taken for a near one, and a
// pair or triple that has not been seen for a long time must not lead a search astray.
TEST(CompressEquivalence, LongInputsWhosePositionsWrapGiveTheReferenceStream) {
    std::mt19937 rng(79);
    auto below = [&rng](uint32_t n) { return RandomBelow(rng, n); };
    const std::string marker = "\x01Q\x02Z\x03J\x04marker";
    for (int round = 0; round < 6; ++round) {
        const InputShape shape = round % 2 == 0 ? InputShape::Random : InputShape::Text;
        std::vector<uint8_t> input = MakeInput(shape, 300000 + below(1000), below(1u << 30));
        for (std::size_t at = 100 + below(50); at + 64 < input.size(); at += 65536 + below(9) - 4) {
            std::copy(marker.begin(), marker.end(),
                      input.begin() + static_cast<std::ptrdiff_t>(at));
        }
        ExpectSameAsReference(input, below(2), DICT_SIZES[below(3)], {}, "wrapping");
    }
    // A pair seen once, then not for 65540 bytes, then again with its first byte 4 bytes
    // before it: a search that took the old sighting for one 4 bytes back would find a
    // match of 2 there.
    for (uint32_t dict : DICT_SIZES) {
        std::vector<uint8_t> input(140000);
        for (auto& b : input) b = static_cast<uint8_t>('a' + below(26));
        const std::size_t first = 1000;
        const std::size_t again = first + 65540;
        input[first] = 0x01;
        input[first + 1] = 'Q';
        input[again] = 0x01;
        input[again + 1] = 'Q';
        input[again - 4] = 0x01;
        ExpectSameAsReference(input, 0, dict, {}, "stale pair");
    }
}

}  // namespace
}  // namespace brima::test
