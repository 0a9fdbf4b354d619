// SPDX-License-Identifier: MIT
// The parallel compressor against CompressStream: for every input it must write the same
// stream, through the same reads (sizes and counts, in order) and the same writes (buffer, size
// word, in order), whatever the thread count, the chunk size and the pieces the read function
// hands out. Small chunks make short inputs cross many chunk starts; periodic inputs keep the
// stream's copies running across them, where the worker's parse and the stream's never meet.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "brima/engine/brima_engine.h"
#include "tests/engine/compress_harness.h"
#include "tests/engine/compress_inputs.h"

namespace brima::test {
namespace {

// The shape the next parallel run takes (the harness takes a plain function).
ParallelShape g_shape;

uint32_t ParallelWithShape(ReadFunc read_fn, WriteFunc write_fn, CompressWork* work,
                           void* user_param, const uint32_t* mode, const uint32_t* dict_size) {
    return CompressStreamParallelShaped(read_fn, write_fn, work, user_param, mode, dict_size,
                                        g_shape);
}

std::vector<CallRecord> CallsOfKind(const CompressRun& run, char kind) {
    std::vector<CallRecord> out;
    for (CallRecord c : run.calls) {
        if (c.kind != kind) continue;
        if (kind == 'R') c.buffer = 0;  // a parallel read goes to a chunk buffer of its own
        out.push_back(c);
    }
    return out;
}

void ExpectSameAsSingleThreaded(const std::vector<uint8_t>& input, uint32_t mode, uint32_t dict,
                                ReaderShape reader, ParallelShape shape, const std::string& what) {
    SCOPED_TRACE(what + " size " + std::to_string(input.size()) + " mode " + std::to_string(mode) +
                 " dict " + std::to_string(dict) + " piece " + std::to_string(reader.piece) +
                 " seed " + std::to_string(reader.seed) + " threads " +
                 std::to_string(shape.threads) + " chunk blocks " +
                 std::to_string(shape.chunk_blocks));
    g_shape = shape;
    const CompressRun single = RunCompressor(CompressStream, input, mode, dict, reader);
    const CompressRun parallel = RunCompressor(ParallelWithShape, input, mode, dict, reader);
    EXPECT_EQ(parallel.result, single.result);
    ASSERT_EQ(parallel.stream.size(), single.stream.size());
    ASSERT_TRUE(parallel.stream == single.stream);
    EXPECT_EQ(CallsOfKind(parallel, 'R'), CallsOfKind(single, 'R'));
    EXPECT_EQ(CallsOfKind(parallel, 'W'), CallsOfKind(single, 'W'));
}

const uint32_t THREAD_COUNTS[] = {1, 2, 7};

// Sizes around the starts of chunks of two and three blocks: the 4096-byte blocks, the 516
// bytes held back before each chunk start, and the block before the last one.
const std::size_t CHUNK_BOUNDARY_SIZES[] = {0,     1,     517,   4096,  8191,  8192,  8193,
                                            8708,  8709,  12288, 12805, 16384, 16900, 20480,
                                            24575, 24576, 24577, 25092, 40000, 61441};

TEST(CompressParallel, EveryShapeSizeModeAndDictionaryGivesTheSingleThreadedStream) {
    uint32_t seed = 11;
    for (InputShape shape : ALL_SHAPES) {
        for (std::size_t size : CHUNK_BOUNDARY_SIZES) {
            const std::vector<uint8_t> input = MakeInput(shape, size, seed++);
            // Thread counts and chunk sizes taken in turn, so each combination meets every one.
            uint32_t turn = seed;
            for (uint32_t mode : MODES) {
                for (uint32_t dict : DICT_SIZES) {
                    const ParallelShape parallel{THREAD_COUNTS[turn % 3], 2 + turn % 2};
                    ++turn;
                    ExpectSameAsSingleThreaded(input, mode, dict, {}, parallel, ShapeName(shape));
                }
            }
        }
    }
}

TEST(CompressParallel, ShortAndRandomReadPiecesGiveTheSameReadsAndStream) {
    std::mt19937 rng(5);
    auto below = [&rng](uint32_t n) { return RandomBelow(rng, n); };
    for (int round = 0; round < 60; ++round) {
        const InputShape shape = ALL_SHAPES[below(6)];
        const std::vector<uint8_t> input = MakeInput(shape, below(70000), below(1u << 30));
        ReaderShape reader;
        switch (below(3)) {
            case 0: reader.piece = 1 + below(700); break;
            case 1: reader.seed = 1 + below(1000); break;
            default: reader.piece = 1 + below(3); break;
        }
        const ParallelShape parallel{THREAD_COUNTS[below(3)], 2 + below(4)};
        ExpectSameAsSingleThreaded(input, MODES[below(2)], DICT_SIZES[below(3)], reader, parallel,
                                   ShapeName(shape));
    }
}

// A run of one byte, or a period that divides no chunk's length, is sent as copies of 516
// bytes from the stream's start on; a parse that starts at a chunk's first position sends
// them at other positions, so the stream's parse never meets the worker's and every chunk
// but the first is parsed again on the stitching side.
TEST(CompressParallel, ParsesThatNeverMeetStillGiveTheSingleThreadedStream) {
    for (uint32_t period : {1u, 3u, 7u, 255u, 517u, 1031u}) {
        std::vector<uint8_t> input;
        for (std::size_t k = 0; input.size() < 90000; ++k)
            input.push_back(static_cast<uint8_t>((k % period) * 37 + 1));
        for (uint32_t dict : DICT_SIZES) {
            for (uint32_t threads : THREAD_COUNTS) {
                ExpectSameAsSingleThreaded(input, MODE_BINARY, dict, {}, {threads, 2},
                                           "period " + std::to_string(period));
            }
        }
    }
}

// Long runs of one byte value: where a run holds a chunk's entry, the stitching side sends the
// run's copies as counted and takes up the parse near its end, where the worker marked its
// tokens. The runs end at many phases of their copies and of the chunks: after text, before
// text, back to back with a run of another value, just short of a dictionary, and at the end
// of the input.
TEST(CompressParallel, LongRunsAcrossChunksGiveTheSingleThreadedStream) {
    const std::vector<uint8_t> text = MakeInput(InputShape::Text, 9000, 7);
    auto append_text = [&](std::vector<uint8_t>* in, std::size_t n) {
        in->insert(in->end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
    };
    auto append_run = [](std::vector<uint8_t>* in, uint8_t value, std::size_t n) {
        in->insert(in->end(), n, value);
    };
    uint32_t turn = 0;
    for (const std::size_t run : {std::size_t{16900}, std::size_t{30001}, std::size_t{45000},
                                  std::size_t{61439}, std::size_t{90000}}) {
        for (const std::size_t lead : {std::size_t{0}, std::size_t{700}, std::size_t{5555}}) {
            std::vector<uint8_t> in;
            append_text(&in, lead);
            append_run(&in, 0x00, run);
            append_text(&in, 3000);
            append_run(&in, 0x41, run / 2 + 1);
            append_run(&in, 0x42, 4000);  // shorter than a dictionary and a copy
            append_text(&in, 2000);
            append_run(&in, 0xFF, run);  // the input ends in a run
            for (const uint32_t chunk_blocks : {5u, 9u}) {
                const uint32_t mode = MODES[turn % 2];
                const uint32_t dict = DICT_SIZES[turn % 3];
                ++turn;
                ExpectSameAsSingleThreaded(
                    in, mode, dict, {}, {THREAD_COUNTS[1 + turn % 2], chunk_blocks},
                    "run " + std::to_string(run) + " lead " + std::to_string(lead));
            }
        }
    }
}

// Inputs of many default chunks (256 KiB each, the first of each thread a quarter of that),
// where the defaults themselves are at work.
TEST(CompressParallel, InputsOfManyDefaultChunksGiveTheSingleThreadedStream) {
    const std::vector<uint8_t> text = MakeInput(InputShape::Text, 3 * 1024 * 1024 + 777, 3);
    const std::vector<uint8_t> binary = MakeInput(InputShape::Binary, 2 * 1024 * 1024 + 5, 4);
    for (uint32_t threads : THREAD_COUNTS) {
        ExpectSameAsSingleThreaded(text, MODE_TEXT, 4096, {}, {threads, PARALLEL_CHUNK_BLOCKS},
                                   "text");
        ExpectSameAsSingleThreaded(binary, MODE_BINARY, 1024, ReaderShape{0, 9},
                                   {threads, PARALLEL_CHUNK_BLOCKS}, "binary");
    }
    // Thread count 0 takes one per core.
    ExpectSameAsSingleThreaded(text, MODE_BINARY, 2048, {}, {0, PARALLEL_CHUNK_BLOCKS}, "text");
}

// A reader that claims more than it was asked for has its count cut, as CompressStream cuts it.
TEST(CompressParallel, OverstatingReaderIsCutAsSingleThreaded) {
    const std::vector<uint8_t> input = MakeInput(InputShape::Text, 30000, 8);
    ExpectSameAsSingleThreaded(input, MODE_TEXT, 2048, ReaderShape{1000, 0, 50}, {2, 2},
                               "overstating");
}

TEST(CompressParallel, RefusedArgumentsCallNothingAndGiveTheirCode) {
    struct Case {
        uint32_t mode;
        uint32_t dict;
        uint32_t result;
    };
    const Case cases[] = {{MODE_BINARY, 512, RESULT_BAD_DICTIONARY_SIZE},
                          {2, 2048, RESULT_BAD_MODE},
                          {2, 3000, RESULT_BAD_DICTIONARY_SIZE}};
    const std::vector<uint8_t> input = MakeInput(InputShape::Text, 10000, 1);
    for (const Case& c : cases) {
        g_shape = {3, 2};
        const CompressRun run = RunCompressor(ParallelWithShape, input, c.mode, c.dict);
        EXPECT_EQ(run.result, c.result);
        EXPECT_TRUE(run.calls.empty());
    }
}

}  // namespace
}  // namespace brima::test
