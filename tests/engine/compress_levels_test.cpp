// SPDX-License-Identifier: MIT
// The compression levels: every level's stream restores its input through the engine's
// DecompressStream and the test-only reference decoder, in every mode and dictionary size,
// with no copy reaching before the first byte or past the dictionary; level 6 is
// CompressStream's stream byte for byte; the fast levels give one stream however the reads
// deliver the input and whatever the work area held; refused arguments call nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "brima/engine/brima_engine.h"
#include "brima/engine/compress/compress_best.h"
#include "brima/engine/compress/compress_fast.h"
#include "tests/engine/compress_inputs.h"
#include "tests/engine/memory_io.h"
#include "tests/engine/reference/decode_reference.h"

namespace {

using namespace brima;
using brima::test::InputShape;
using Bytes = std::vector<uint8_t>;

using Io = brima::test::MemoryIo;
using brima::test::ReadInput;
using brima::test::WriteOutput;

struct LevelRun {
    uint32_t result = 0;
    Io io;
};

LevelRun AtLevel(const Bytes& in, uint32_t level, uint32_t mode, uint32_t dict, uint32_t piece = 0,
                 uint32_t threads = 1) {
    LevelRun run;
    run.io.input = &in;
    run.io.piece = piece;
    run.result =
        CompressStreamAtLevel(ReadInput, WriteOutput, &run.io, &mode, &dict, level, threads);
    return run;
}

// Restores through both decoders; every copy within the dictionary and the data before it.
void ExpectRestores(const Bytes& stream, const Bytes& input, uint32_t dict,
                    const std::string& what) {
    WorkPtr<DecompressWork> work(CreateDecompressWork());
    Io io;
    io.input = &stream;
    EXPECT_EQ(DecompressStream(ReadInput, WriteOutput, work.get(), &io), RESULT_OK) << what;
    EXPECT_TRUE(io.output == input) << what << ": DecompressStream";
    const reference::Decoding decoded = reference::Decode(stream);
    EXPECT_EQ(decoded.result, RESULT_OK) << what;
    EXPECT_TRUE(decoded.output == input) << what << ": reference decoder";
    std::size_t produced = 0;
    for (const auto& t : decoded.tokens) {
        if (t.copy) {
            EXPECT_LE(t.distance, produced) << what << ": a copy before the first byte";
            EXPECT_LE(t.distance, dict) << what << ": a copy beyond the dictionary";
        }
        produced += t.length;
    }
}

const uint32_t MODES[] = {MODE_BINARY, MODE_TEXT};
const uint32_t DICTS[] = {1024, 2048, 4096};
const InputShape SHAPES[] = {InputShape::Text,     InputShape::Binary, InputShape::Runs,
                             InputShape::Periodic, InputShape::Random, InputShape::SmallAlphabet};

TEST(CompressLevels, EveryLevelRestoresThroughBothDecodersInEveryModeAndDictionary) {
    for (const InputShape shape : SHAPES) {
        for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{5},
                                       std::size_t{3000}, std::size_t{70000}}) {
            const Bytes in = brima::test::MakeInput(shape, size, 17 + static_cast<uint32_t>(size));
            for (uint32_t level = LEVEL_LOWEST; level <= LEVEL_HIGHEST; ++level) {
                for (const uint32_t mode : MODES) {
                    for (const uint32_t dict : DICTS) {
                        const std::string what =
                            std::string(brima::test::ShapeName(shape)) + " size " +
                            std::to_string(size) + " level " + std::to_string(level) + " mode " +
                            std::to_string(mode) + " dict " + std::to_string(dict);
                        const LevelRun run = AtLevel(in, level, mode, dict);
                        ASSERT_EQ(run.result, RESULT_OK) << what;
                        EXPECT_FALSE(run.io.read_after_end) << what;
                        ASSERT_GE(run.io.output.size(), 2u) << what;
                        EXPECT_EQ(run.io.output[0], mode) << what;
                        EXPECT_EQ(run.io.output[1], dict == 1024   ? 4
                                                    : dict == 2048 ? 5
                                                                   : 6)
                            << what;
                        ExpectRestores(run.io.output, in, dict, what);
                    }
                }
            }
        }
    }
}

// Long inputs cross the fast levels' spans and slides of their window many times.
TEST(CompressLevels, FastLevelsRestoreLongInputsAcrossTheirSpans) {
    Bytes in;
    for (const InputShape shape : SHAPES) {
        const Bytes part = brima::test::MakeInput(shape, 3 * FAST_SPAN / 2, 5);
        in.insert(in.end(), part.begin(), part.end());
    }
    for (uint32_t level = FAST_LEVEL_LOWEST; level <= FAST_LEVEL_HIGHEST; ++level) {
        const LevelRun run = AtLevel(in, level, MODE_BINARY, 4096);
        ASSERT_EQ(run.result, RESULT_OK);
        ExpectRestores(run.io.output, in, 4096, "level " + std::to_string(level));
        EXPECT_LE(*std::max_element(run.io.read_wants.begin(), run.io.read_wants.end()),
                  FAST_READ_PIECE);
    }
}

TEST(CompressLevels, DefaultLevelIsCompressStreamByteForByteOnOneThreadOrSeveral) {
    for (const InputShape shape : SHAPES) {
        const Bytes in = brima::test::MakeInput(shape, 300000, 3);
        for (const uint32_t mode : MODES) {
            uint32_t m = mode, dict = 4096;
            WorkPtr<CompressWork> work(CreateCompressWork());
            Io io;
            io.input = &in;
            ASSERT_EQ(CompressStream(ReadInput, WriteOutput, work.get(), &io, &m, &dict),
                      RESULT_OK);
            for (const uint32_t threads : {1u, 4u}) {
                const LevelRun run = AtLevel(in, LEVEL_DEFAULT, mode, dict, 0, threads);
                EXPECT_TRUE(run.io.output == io.output)
                    << brima::test::ShapeName(shape) << " threads " << threads;
            }
        }
    }
}

// Each level is a search of its own: the streams differ, and the sizes fall as the level rises
// on text (the bench measures it on its corpora; this is the coarse check that the levels are
// wired to the compressors they name).
TEST(CompressLevels, LevelsRunTheirOwnCompressors) {
    const Bytes in = brima::test::MakeInput(InputShape::Text, 200000, 8);
    std::vector<std::size_t> sizes;
    for (uint32_t level = LEVEL_LOWEST; level <= LEVEL_HIGHEST; ++level)
        sizes.push_back(AtLevel(in, level, MODE_TEXT, 4096).io.output.size());
    EXPECT_GT(sizes.front(), sizes[LEVEL_DEFAULT - 1]);
    EXPECT_GT(sizes[LEVEL_DEFAULT - 1], sizes.back());
    EXPECT_LE(sizes[LEVEL_HIGHEST - 2], sizes[LEVEL_DEFAULT - 1]);  // -8 within -6
}

// The stream depends on the input alone: not on how many bytes each read delivers, nor on
// what the work area held before the call (it may be uninitialised memory).
TEST(CompressLevels, FastLevelsGiveOneStreamWhateverTheReadsAndTheWorkArea) {
    const Bytes in = brima::test::MakeInput(InputShape::Text, 150000, 21);
    const Bytes small = brima::test::MakeInput(InputShape::Binary, 700, 22);
    for (uint32_t level = FAST_LEVEL_LOWEST; level <= FAST_LEVEL_HIGHEST; ++level) {
        for (const Bytes* input : {&in, &small}) {
            const LevelRun whole = AtLevel(*input, level, MODE_TEXT, 2048);
            for (const uint32_t piece : {1u, 7u, 1000u}) {
                const LevelRun pieces = AtLevel(*input, level, MODE_TEXT, 2048, piece);
                EXPECT_TRUE(pieces.io.output == whole.io.output)
                    << "level " << level << " piece " << piece;
            }
            for (const int fill : {0x00, 0xA5, 0xFF}) {
                auto work = std::make_unique<CompressFastWork>();
                std::memset(work.get(), fill, sizeof *work);
                uint32_t mode = MODE_TEXT, dict = 2048;
                Io io;
                io.input = input;
                ASSERT_EQ(CompressStreamFast(ReadInput, WriteOutput, work.get(), &io, &mode, &dict,
                                             level),
                          RESULT_OK);
                EXPECT_TRUE(io.output == whole.io.output) << "level " << level << " fill " << fill;
            }
        }
    }
}

TEST(CompressLevels, RefusedArgumentsCallNeitherFunction) {
    const Bytes in = brima::test::MakeInput(InputShape::Text, 100, 1);
    struct Case {
        uint32_t mode, dict, result;
    };
    const Case cases[] = {{MODE_TEXT, 512, RESULT_BAD_DICTIONARY_SIZE},
                          {MODE_TEXT, 0, RESULT_BAD_DICTIONARY_SIZE},
                          {2, 2048, RESULT_BAD_MODE},
                          {2, 512, RESULT_BAD_DICTIONARY_SIZE}};
    for (uint32_t level = LEVEL_LOWEST; level <= LEVEL_DEFAULT; ++level) {
        for (const Case& c : cases) {
            const LevelRun run = AtLevel(in, level, c.mode, c.dict);
            EXPECT_EQ(run.result, c.result) << "level " << level;
            EXPECT_TRUE(run.io.read_wants.empty() && run.io.write_sizes.empty())
                << "level " << level;
        }
    }
}

// Levels 7 and 8 choose mode and dictionary as level 9 does when asked to.
TEST(CompressLevels, UpperLevelsChooseModeAndDictionaryThemselves) {
    const Bytes in = brima::test::MakeInput(InputShape::Text, 20000, 4);
    for (uint32_t level = BEST_LEVEL_LOWEST; level <= BEST_LEVEL_HIGHEST; ++level) {
        const LevelRun run = AtLevel(in, level, BEST_MODE_AUTO, BEST_DICT_AUTO);
        ASSERT_EQ(run.result, RESULT_OK);
        EXPECT_EQ(run.io.output[0], MODE_TEXT) << "level " << level;
        ExpectRestores(run.io.output, in, 4096, "level " + std::to_string(level));
    }
}

}  // namespace
