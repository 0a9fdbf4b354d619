// SPDX-License-Identifier: MIT
// CompressStreamBest: every stream restores its input through the engine's DecompressStream
// and the test-only reference decoder; its bits are the fewest the format allows (against an
// exhaustive search written here from the code tables, and against optima worked out by
// hand); the automatic mode and dictionary take the cheaper combination; arguments are
// refused before any call; reads and writes keep the engine's shapes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "brima/engine/brima_engine.h"
#include "brima/engine/common/code_tables.h"
#include "brima/engine/compress/compress_best.h"
#include "brima/engine/compress/compress_best_tree.h"
#include "brima/engine/compress/compress_work.h"
#include "brima/engine/decompress/decompress_work.h"
#include "tests/engine/memory_io.h"
#include "tests/engine/reference/decode_reference.h"

namespace {

using namespace brima;

using Bytes = std::vector<uint8_t>;

Bytes FromText(const std::string& s) { return Bytes(s.begin(), s.end()); }

using Io = test::MemoryIo;
using test::ReadInput;
using test::WriteOutput;

struct BestRun {
    uint32_t result = 0;
    Bytes stream;
    uint32_t chosen_mode = 0;
    uint32_t chosen_dict_size = 0;
    Io io;
};

BestRun CompressBest(const Bytes& input, uint32_t mode, uint32_t dict, uint32_t piece = 0) {
    auto work = std::make_unique<CompressBestWork>();
    std::memset(work.get(), 0xA5, sizeof *work);  // callers pass uninitialised memory
    BestRun run;
    run.io.input = &input;
    run.io.piece = piece;
    run.result = CompressStreamBest(ReadInput, WriteOutput, work.get(), &run.io, &mode, &dict);
    run.stream = run.io.output;
    run.chosen_mode = work->chosen_mode;
    run.chosen_dict_size = work->chosen_dict_size;
    return run;
}

// The stream restores its input through the engine's decompressor and through the reference
// decoder.
void ExpectRestores(const Bytes& stream, const Bytes& input) {
    auto work = std::make_unique<DecompressWork>();
    Io io;
    io.input = &stream;
    EXPECT_EQ(DecompressStream(ReadInput, WriteOutput, work.get(), &io), RESULT_OK);
    EXPECT_EQ(io.output, input);
    const reference::Decoding decoded = reference::Decode(stream);
    EXPECT_EQ(decoded.result, RESULT_OK);
    EXPECT_EQ(decoded.output, input);
    // No copy reaches before the first byte (the reference reads such bytes as 0).
    std::size_t produced = 0;
    for (const auto& t : decoded.tokens) {
        EXPECT_LE(t.distance, produced);
        produced += t.length;
    }
}

// Bits of the stream from its first token through its end code.
std::size_t StreamBits(const Bytes& stream) {
    const reference::Decoding decoded = reference::Decode(stream);
    EXPECT_EQ(decoded.result, RESULT_OK);
    return decoded.end_bit;
}

struct Token {
    bool copy;
    uint32_t length;    // 1 for a literal
    uint32_t distance;  // 0 for a literal
};

std::vector<Token> StreamTokens(const Bytes& stream) {
    std::vector<Token> tokens;
    for (const auto& t : reference::Decode(stream).tokens)
        tokens.push_back({t.copy, t.length, t.distance});
    return tokens;
}

// The fewest bits of any token sequence for the input under one mode and dictionary, end code
// included, found by trying every literal and every copy (each length, each distance) at
// every position. Slow and plain on purpose.
std::size_t ExhaustiveOptimum(const Bytes& in, uint32_t mode, uint32_t dict) {
    const uint32_t dict_bits = dict == 1024 ? 4 : dict == 2048 ? 5 : 6;
    auto literal_bits = [&](uint8_t b) -> std::size_t {
        return mode == MODE_TEXT ? 1u + LiteralCodeLength[b] : 9u;
    };
    auto length_bits = [](std::size_t length) -> std::size_t {
        for (std::size_t g = 15;; --g)
            if (length >= LengthBase[g] + 2u) return 1u + LengthCodeLength[g] + LengthExtraBits[g];
    };
    auto distance_bits = [&](std::size_t length, std::size_t distance) -> std::size_t {
        const std::size_t low = length == 2 ? 2 : dict_bits;
        return DistanceCodeLength[(distance - 1) >> low] + low;
    };
    const std::size_t none = std::numeric_limits<std::size_t>::max();
    std::vector<std::size_t> best(in.size() + 1, none);
    best[0] = 0;
    for (std::size_t p = 0; p < in.size(); ++p) {
        best[p + 1] = std::min(best[p + 1], best[p] + literal_bits(in[p]));
        for (std::size_t d = 1; d <= std::min<std::size_t>(p, dict); ++d) {
            for (std::size_t len = 1; len <= 518 && p + len <= in.size(); ++len) {
                if (in[p + len - 1] != in[p + len - 1 - d]) break;
                if (len < 2 || (len == 2 && d > 256)) continue;
                best[p + len] =
                    std::min(best[p + len], best[p] + length_bits(len) + distance_bits(len, d));
            }
        }
    }
    return best[in.size()] + 16;
}

const uint32_t MODES[] = {MODE_BINARY, MODE_TEXT};
const uint32_t DICTS[] = {1024, 2048, 4096};

// Inputs of a few hundred bytes over small alphabets: many short and medium matches, with
// choices between them, and no copy long enough to be taken as it stands.
std::vector<Bytes> SmallInputs() {
    std::vector<Bytes> inputs;
    std::mt19937 rng(20261222);
    for (int alphabet : {2, 3, 4, 8, 26}) {
        for (int k = 0; k < 3; ++k) {
            Bytes b(300 + rng() % 400);
            for (auto& c : b) c = static_cast<uint8_t>('a' + rng() % alphabet);
            inputs.push_back(b);
        }
    }
    // Words with spaces: text-like, with matches that overlap in many ways.
    const char* words[] = {"the ", "then ", "there ", "here ", "he ", "her ", "where "};
    for (int k = 0; k < 3; ++k) {
        std::string s;
        while (s.size() < 500) s += words[rng() % 7];
        inputs.push_back(FromText(s));
    }
    return inputs;
}

TEST(CompressBestParse, FindsTheExhaustiveOptimumForEveryModeAndDictionary) {
    for (const Bytes& in : SmallInputs()) {
        for (uint32_t mode : MODES) {
            for (uint32_t dict : DICTS) {
                const BestRun run = CompressBest(in, mode, dict);
                ASSERT_EQ(run.result, RESULT_OK);
                ExpectRestores(run.stream, in);
                EXPECT_EQ(StreamBits(run.stream), ExhaustiveOptimum(in, mode, dict))
                    << "mode " << mode << " dict " << dict << " size " << in.size();
            }
        }
    }
}

// Small inputs whose optimum is worked out by hand: the tokens and the bits, end code (16)
// included.
struct HandCase {
    const char* name;
    Bytes input;
    uint32_t mode;
    uint32_t dict;
    std::vector<Token> tokens;
    std::size_t bits;
};

std::vector<HandCase> HandCases() {
    return {
        // Ten 'a', binary: literal (9) + copy 9 at distance 1 (length code 1+5, distance
        // value 0: code 2 + 6 low bits = 14) = 23, + 16 = 39. The default compressor, which
        // never sends distance 1, needs two literals and a copy 8 at distance 2: 47.
        {"run of ten bytes takes distance 1",
         Bytes(10, 'a'),
         MODE_BINARY,
         4096,
         {{false, 1, 0}, {true, 9, 1}},
         39},
        // "aaa", binary: literal (9) + copy 2 at distance 1 (1+3 length bits, distance value
        // 0 with 2 low bits: 2 + 2) = 17, + 16 = 33; three literals would be 27 + 16.
        {"short run takes a copy of 2",
         Bytes(3, 'a'),
         MODE_BINARY,
         1024,
         {{false, 1, 0}, {true, 2, 1}},
         33},
        // "abcabcabcabc", text, 1024: literals a (1+5), b (1+6), c (1+6) = 20, copy 9 at
        // distance 3 (1+5; value 2: code 2 + 4 low bits) = 12; 32 + 16 = 48.
        {"period three takes one copy",
         FromText("abcabcabcabc"),
         MODE_TEXT,
         1024,
         {{false, 1, 0}, {false, 1, 0}, {false, 1, 0}, {true, 9, 3}},
         48},
        // "ab" + "eee" + "ab", text, 4096: a (6) b (7), e (1+5), then "ee" as a copy 2 at
        // distance 1 (4 + 2 + 2 = 8), then "ab" as a copy 2 at distance 5 (value 4: u = 1, code
        // 4, + 2 low bits: 4 + 6 = 10) rather than literals a, b (13): 6+7+6+8+10 = 37, + 16 = 53.
        {"copy of 2 wins over two literals",
         FromText("abeeeab"),
         MODE_TEXT,
         4096,
         {{false, 1, 0}, {false, 1, 0}, {false, 1, 0}, {true, 2, 1}, {true, 2, 5}},
         53},
        // A space then 600 more, text, 4096: literal ' ' (1+4) and copies at distance 1:
        // 518 (16 length bits + 8 distance bits) and 82 (group 13, 1+6+6, + 8) = 5 + 24 + 21
        // = 50, + 16 = 66. Any other split of the 600 costs more tokens of at least 11 bits.
        {"long run is cut into the longest copies",
         Bytes(601, ' '),
         MODE_TEXT,
         4096,
         {{false, 1, 0}, {true, 518, 1}, {true, 82, 1}},
         66},
    };
}

TEST(CompressBestParse, FindsTheOptimaWorkedOutByHand) {
    for (const HandCase& c : HandCases()) {
        SCOPED_TRACE(c.name);
        const BestRun run = CompressBest(c.input, c.mode, c.dict);
        ASSERT_EQ(run.result, RESULT_OK);
        ExpectRestores(run.stream, c.input);
        EXPECT_EQ(StreamBits(run.stream), c.bits);
        EXPECT_EQ(ExhaustiveOptimum(c.input, c.mode, c.dict), c.bits);
        const auto tokens = StreamTokens(run.stream);
        ASSERT_EQ(tokens.size(), c.tokens.size());
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            EXPECT_EQ(tokens[i].copy, c.tokens[i].copy) << "token " << i;
            EXPECT_EQ(tokens[i].length, c.tokens[i].length) << "token " << i;
            EXPECT_EQ(tokens[i].distance, c.tokens[i].distance) << "token " << i;
        }
        EXPECT_EQ(run.stream.size(), 2 + (c.bits + 7) / 8);
    }
}

// An input of several chunks: text-like lines, a long run, bytes that repeat from far back,
// and noise, so the window slides, the long-copy path and every distance range are used.
Bytes MixedInput(std::size_t size, uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes b;
    const std::string line = "#define BRIMA_LIMIT_%d (1u << %d) /* bound */\n";
    while (b.size() < size) {
        switch (rng() % 5) {
            case 0: b.insert(b.end(), line.begin(), line.end()); break;
            case 1: b.insert(b.end(), 300 + rng() % 1500, static_cast<uint8_t>(rng())); break;
            case 2:
                if (b.size() > 5000) {
                    const std::size_t from = b.size() - 1 - rng() % 4200;
                    for (std::size_t k = 0; k < 50 + rng() % 700; ++k) b.push_back(b[from + k]);
                }
                break;
            default:
                for (int k = 0; k < 200; ++k) b.push_back(static_cast<uint8_t>(rng()));
        }
    }
    b.resize(size);
    return b;
}

TEST(CompressBestStream, RestoresInputsOfManyChunksInEveryCombination) {
    const Bytes in = MixedInput(5 * BEST_CHUNK + 1234, 7);
    for (uint32_t mode : MODES) {
        for (uint32_t dict : DICTS) {
            const BestRun run = CompressBest(in, mode, dict);
            ASSERT_EQ(run.result, RESULT_OK);
            EXPECT_EQ(run.stream[0], mode);
            EXPECT_EQ(run.stream[1], dict == 1024 ? 4 : dict == 2048 ? 5 : 6);
            ExpectRestores(run.stream, in);
            // Within what the format allows, and the choices an optimal parse makes use of.
            bool distance_one = false;
            for (const auto& t : StreamTokens(run.stream)) {
                if (!t.copy) continue;
                EXPECT_LE(t.length, 518u);
                EXPECT_LE(t.distance, t.length == 2 ? 256u : dict);
                distance_one |= t.distance == 1;
            }
            EXPECT_TRUE(distance_one);
        }
    }
}

TEST(CompressBestStream, SameStreamWhateverPiecesTheReadFunctionHandsOut) {
    const Bytes in = MixedInput(2 * BEST_CHUNK + 999, 3);
    const BestRun whole = CompressBest(in, BEST_MODE_AUTO, BEST_DICT_AUTO);
    for (uint32_t piece : {1u, 7u, 1000u}) {
        const BestRun run = CompressBest(in, BEST_MODE_AUTO, BEST_DICT_AUTO, piece);
        EXPECT_EQ(run.stream, whole.stream) << "pieces of " << piece;
        EXPECT_FALSE(run.io.read_after_end);
    }
}

TEST(CompressBestStream, ReadsAndWritesKeepTheEngineShapes) {
    const Bytes in = MixedInput(3 * BEST_CHUNK, 11);
    const BestRun run = CompressBest(in, MODE_TEXT, 4096);
    for (uint32_t want : run.io.read_wants) {
        EXPECT_GE(want, 1u);
        EXPECT_LE(want, BEST_READ_PIECE);
    }
    EXPECT_FALSE(run.io.read_after_end);
    ASSERT_GE(run.io.write_sizes.size(), 2u);
    for (std::size_t i = 0; i + 1 < run.io.write_sizes.size(); ++i)
        EXPECT_EQ(run.io.write_sizes[i], BEST_OUTPUT_BLOCK);
    EXPECT_GE(run.io.write_sizes.back(), 1u);
    EXPECT_LE(run.io.write_sizes.back(), BEST_OUTPUT_BLOCK);
}

TEST(CompressBestStream, EmptyInputIsTheStreamWithNoData) {
    const Bytes empty;
    for (uint32_t mode : MODES) {
        const BestRun run = CompressBest(empty, mode, 2048);
        EXPECT_EQ(run.stream, (Bytes{static_cast<uint8_t>(mode), 5, 0x01, 0xFF}));
        ExpectRestores(run.stream, empty);
        EXPECT_EQ(run.io.read_wants.size(), 1u);
        EXPECT_EQ(run.io.write_sizes, std::vector<uint32_t>{4});
    }
}

TEST(CompressBestStream, RefusedArgumentsCallNothing) {
    struct Case {
        uint32_t mode, dict, result;
    };
    const Case cases[] = {{MODE_TEXT, 512, RESULT_BAD_DICTIONARY_SIZE},
                          {BEST_MODE_AUTO, 8192, RESULT_BAD_DICTIONARY_SIZE},
                          {2, 512, RESULT_BAD_DICTIONARY_SIZE},  // the dictionary is tested first
                          {2, 4096, RESULT_BAD_MODE},
                          {7, BEST_DICT_AUTO, RESULT_BAD_MODE}};
    const Bytes in = FromText("some input");
    for (const Case& c : cases) {
        const BestRun run = CompressBest(in, c.mode, c.dict);
        EXPECT_EQ(run.result, c.result) << c.mode << " " << c.dict;
        EXPECT_TRUE(run.io.read_wants.empty());
        EXPECT_TRUE(run.io.write_sizes.empty());
    }
}

TEST(CompressBestChoice, AutomaticChoiceIsTheCheapestCombination) {
    // Within the trial span the choice is exact: the automatic stream has the bits of the best
    // explicit one, for text (text mode wins) and for bytes of all values (binary wins).
    Bytes binary = MixedInput(20000, 5);
    std::string text;
    for (int i = 0; text.size() < 20000; ++i)
        text += "line " + std::to_string(i * 7919 % 1000) + " of the text\n";
    for (const Bytes& in : {FromText(text), binary}) {
        std::size_t cheapest = std::numeric_limits<std::size_t>::max();
        for (uint32_t mode : MODES)
            for (uint32_t dict : DICTS)
                cheapest = std::min(cheapest, StreamBits(CompressBest(in, mode, dict).stream));
        const BestRun both = CompressBest(in, BEST_MODE_AUTO, BEST_DICT_AUTO);
        EXPECT_EQ(StreamBits(both.stream), cheapest);
        ExpectRestores(both.stream, in);
        // Only one of the two automatic: the best of that row.
        const BestRun mode_only = CompressBest(in, BEST_MODE_AUTO, 1024);
        EXPECT_EQ(mode_only.chosen_dict_size, 1024u);
        EXPECT_LE(StreamBits(mode_only.stream),
                  StreamBits(CompressBest(in, MODE_TEXT, 1024).stream));
        EXPECT_LE(StreamBits(mode_only.stream),
                  StreamBits(CompressBest(in, MODE_BINARY, 1024).stream));
    }
    EXPECT_EQ(CompressBest(FromText(text), BEST_MODE_AUTO, BEST_DICT_AUTO).chosen_mode, MODE_TEXT);
    EXPECT_EQ(CompressBest(binary, BEST_MODE_AUTO, BEST_DICT_AUTO).chosen_mode, MODE_BINARY);
}

// Past the trial span the automatic choice goes on reading and parsing in the chunks of an
// explicit call, with the window slid and the trial's read-ahead used up.
TEST(CompressBestChoice, InputLongerThanTheTrialSpanGivesTheChosenCombinationsStream) {
    const Bytes in = MixedInput(BEST_TRIAL_SPAN + 3 * BEST_CHUNK + 777, 13);
    const BestRun automatic = CompressBest(in, BEST_MODE_AUTO, BEST_DICT_AUTO, 1000);
    ASSERT_EQ(automatic.result, RESULT_OK);
    ExpectRestores(automatic.stream, in);
    const BestRun chosen = CompressBest(in, automatic.chosen_mode, automatic.chosen_dict_size);
    EXPECT_EQ(automatic.stream, chosen.stream);
}

TEST(CompressBestChoice, NullSettingsMeanAutomatic) {
    const Bytes in = MixedInput(10000, 9);
    auto work = std::make_unique<CompressBestWork>();
    Io io;
    io.input = &in;
    ASSERT_EQ(CompressStreamBest(ReadInput, WriteOutput, work.get(), &io, nullptr, nullptr),
              RESULT_OK);
    EXPECT_EQ(io.output, CompressBest(in, BEST_MODE_AUTO, BEST_DICT_AUTO).stream);
}

// The default compressor over memory, for the comparison below.
Bytes CompressDefault(const Bytes& in, uint32_t mode, uint32_t dict) {
    auto work = std::make_unique<CompressWork>();
    Io io;
    io.input = &in;
    EXPECT_EQ(CompressStream(ReadInput, WriteOutput, work.get(), &io, &mode, &dict), RESULT_OK);
    return io.output;
}

TEST(CompressBestChoice, NeverLargerThanTheDefaultCompressorInEitherMode) {
    std::mt19937 rng(99);
    Bytes noise(3 * BEST_CHUNK);
    for (auto& c : noise) c = static_cast<uint8_t>(rng());
    for (const Bytes& in : {noise, MixedInput(3 * BEST_CHUNK, 1)}) {
        const std::size_t best = CompressBest(in, BEST_MODE_AUTO, BEST_DICT_AUTO).stream.size();
        for (uint32_t dict : DICTS) {
            EXPECT_LE(best, CompressDefault(in, MODE_BINARY, dict).size());
            EXPECT_LE(best, CompressDefault(in, MODE_TEXT, dict).size());
        }
    }
}

// Tree positions are 32-bit numbers that grow with the input; past REBASE_ABOVE they are all
// lowered at once. A rebase in the middle of an input must leave every later list of
// matches as it would have been, those reaching back across the rebase included (a rebase by
// an amount that moved nodes to other slots lost them).
TEST(CompressBestTree, MatchesSurviveTheRebaseOfTreePositions) {
    const Bytes in = MixedInput(9000, 13);
    auto plain = std::make_unique<CompressBestWork>();
    auto rebased = std::make_unique<CompressBestWork>();
    for (CompressBestWork* w : {plain.get(), rebased.get()}) {
        std::memcpy(w->window, in.data(), in.size());
        std::memset(w->window + in.size(), 0, BEST_WORD_ROOM);
        w->data_end = static_cast<uint32_t>(in.size());
        w->tree_depth = best::BEST_TREE_DEPTH;
        best::ResetTree(w);
    }
    plain->window_origin = best::TREE_FIRST_ORIGIN;
    rebased->window_origin = best::REBASE_ABOVE + 77;
    best::Match a[best::MAX_MATCHES];
    best::Match b[best::MAX_MATCHES];
    std::size_t reaching_back = 0;
    for (uint32_t at = 0; at + 2 <= in.size(); ++at) {
        if (at == 4500) {
            best::RebaseTree(rebased.get());
            ASSERT_GE(rebased->window_origin, best::TREE_FIRST_ORIGIN);
            ASSERT_LT(rebased->window_origin, best::TREE_FIRST_ORIGIN + BEST_TREE_SLOTS);
        }
        const uint32_t limit =
            std::min<uint32_t>(BEST_MAX_COPY, static_cast<uint32_t>(in.size()) - at);
        const uint32_t na = best::InsertAndFindMatches(plain.get(), at, limit, a);
        const uint32_t nb = best::InsertAndFindMatches(rebased.get(), at, limit, b);
        ASSERT_EQ(na, nb) << "at " << at;
        for (uint32_t i = 0; i < na; ++i) {
            ASSERT_EQ(a[i].length, b[i].length) << "at " << at;
            ASSERT_EQ(a[i].distance, b[i].distance) << "at " << at;
            reaching_back += at >= 4500 && at - a[i].distance < 4500;
        }
    }
    EXPECT_GT(reaching_back, 100u);
}

}  // namespace
