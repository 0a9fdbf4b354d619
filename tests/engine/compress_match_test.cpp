// SPDX-License-Identifier: MIT
// The engine's FindMatch against the definition of what it finds (the reference's
// LongestMatch, by brute force over the window) on random windows: every offset with pos's
// first two bytes within reach and from the block's floor (its index start) on is a candidate,
// the longest wins, the nearest among equally long ones, and the farthest among those that
// reach 516.
//
// The windows are built to reach every part of the searches: small alphabets give many
// candidates with long partial matches (long chains; the reference's long search with its
// border table), periodic stretches with a few changed bytes give matches of 516, and byte
// pairs with equal hash but different bytes test that colliding pairs are never taken for
// matches. The engine links the bytes before the floor too, as it does after a slide. Each
// position is also searched for a match of at least a given length first.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "brima/engine/brima_engine.h"
#include "brima/engine/compress/compress_index.h"
#include "brima/engine/compress/compress_match.h"
#include "tests/engine/compress_inputs.h"
#include "tests/engine/reference/compress_reference.h"

namespace brima {
namespace {

using test::RandomBelow;

enum class Fill { TwoLetters, FourLetters, Periodic, HashCollisions, Mixed };

void FillWindow(CompressWork& w, Fill fill, std::mt19937& rng) {
    auto below = [&rng](uint32_t n) { return RandomBelow(rng, n); };
    uint8_t* win = w.window;
    const std::size_t size = sizeof w.window;
    switch (fill) {
        case Fill::TwoLetters:
            for (std::size_t i = 0; i < size; ++i) win[i] = static_cast<uint8_t>('a' + below(2));
            break;
        case Fill::FourLetters:
            for (std::size_t i = 0; i < size; ++i) win[i] = static_cast<uint8_t>('a' + below(4));
            break;
        case Fill::Periodic: {
            const uint32_t period = 1 + below(300);
            for (std::size_t i = 0; i < size; ++i) win[i] = static_cast<uint8_t>((i % period) * 37);
            for (uint32_t k = below(40); k > 0; --k) win[below(static_cast<uint32_t>(size))] ^= 1;
            break;
        }
        case Fill::HashCollisions:
            // 4 a + 5 b is the same for (a, b) and (a + 5, b - 4).
            for (std::size_t i = 0; i < size; i += 2) {
                const bool shifted = below(2) == 1;
                win[i] = static_cast<uint8_t>(shifted ? 15 : 10);
                if (i + 1 < size) win[i + 1] = static_cast<uint8_t>(shifted ? 16 : 20);
            }
            break;
        case Fill::Mixed:
            for (std::size_t i = 0; i < size;) {
                const uint32_t run = 1 + below(600);
                const uint32_t kind = below(3);
                for (uint32_t k = 0; k < run && i < size; ++k, ++i) {
                    win[i] = kind == 0   ? static_cast<uint8_t>(below(256))
                             : kind == 1 ? static_cast<uint8_t>('x' + below(2))
                                         : static_cast<uint8_t>(i >= 100 ? win[i - 100] : 7);
                }
            }
            break;
    }
}

struct IndexCase {
    const char* name;
    uint32_t dict_size;
    uint32_t history;  // first offset with data before the block (the engine links from here)
    uint32_t start;    // first offset of the block's index: no candidate lies before it
    uint32_t stop;     // last indexed offset; positions searched run below it
};

void PrepareEngine(CompressWork* w, const IndexCase& layout) {
    ResetChains(w, layout.history);
    w->chain_floor = layout.start;
}

// Fills one window, indexes it as the layout says, and checks the searches up through it
// (ascending, as the encoder's go, with gaps).
void CheckWindow(const IndexCase& layout, Fill fill, std::mt19937& rng, CompressWork& w) {
    w.dict_size = layout.dict_size;
    FillWindow(w, fill, rng);
    PrepareEngine(&w, layout);
    const uint32_t first = std::max(layout.start, layout.dict_size);
    uint32_t failures = 0;
    for (uint32_t pos = first; pos < layout.stop && failures < 5; pos += 1 + RandomBelow(rng, 4)) {
        const reference::Match expected =
            reference::LongestMatch(w.window, layout.dict_size, layout.start, pos);
        // Asked only for a match of `wanted` bytes or more (as the look at the next position
        // asks): exact where the match is that long, below `wanted` where it is not.
        const uint32_t wanted = 2 + RandomBelow(rng, 8);
        const uint32_t at_least = FindMatch(&w, pos, wanted);
        if (expected.length >= wanted) {
            EXPECT_EQ(at_least, expected.length) << "pos " << pos << " wanted " << wanted;
            EXPECT_EQ(w.distance_value, expected.distance_value) << "pos " << pos;
        } else {
            EXPECT_LT(at_least, wanted) << "pos " << pos << " wanted " << wanted;
        }
        w.distance_value = 0xABCDEF;
        const uint32_t length = FindMatch(&w, pos);
        const uint32_t value = length == 0 ? 0 : w.distance_value;
        if (length != expected.length || value != expected.distance_value) ++failures;
        EXPECT_EQ(length, expected.length) << "pos " << pos;
        EXPECT_EQ(value, expected.distance_value) << "pos " << pos;
        if (length == 0) {
            EXPECT_EQ(w.distance_value, 0xABCDEFu) << "pos " << pos << ": kept when no match";
        }
    }
}

TEST(CompressFindMatch, AgreesWithTheDefinitionOnRandomWindows) {
    const IndexCase layouts[] = {
        {"first block 4096", 4096, 4096 + 516, 4096 + 516, 8192},
        {"second block 4096", 4096, 516, 1000, 8192},
        {"later block 4096", 4096, 0, 100, 8192},
        {"last block 4096", 4096, 0, 300, 8707},
        {"first block 1024", 1024, 1024 + 516, 1024 + 516, 5120},
        {"later block 1024", 1024, 0, 200, 5120},
        {"last block 2048", 2048, 0, 50, 6659},
    };
    const Fill fills[] = {Fill::TwoLetters, Fill::FourLetters, Fill::Periodic, Fill::HashCollisions,
                          Fill::Mixed};
    auto work = std::make_unique<CompressWork>();
    std::mt19937 rng(20240601);
    for (const auto& layout : layouts) {
        for (Fill fill : fills) {
            for (int round = 0; round < 3; ++round) {
                SCOPED_TRACE(std::string(layout.name) + " fill " +
                             std::to_string(static_cast<int>(fill)) + " round " +
                             std::to_string(round));
                CheckWindow(layout, fill, rng, *work);
            }
        }
    }
}

// An offset linked onto an empty chain has a first link out of reach, and beside it a second
// link that names nothing: here a word left in the work area that names pos itself, which a
// walk that went on past the first link would take for a candidate no distance back (a match
// of 516). pos's first eight bytes appear once before it, at the block's first offset, so on
// most windows that offset heads pos's chain and its links are read.
TEST(CompressFindMatch, AStaleSecondLinkIsNotFollowed) {
    auto work = std::make_unique<CompressWork>();
    CompressWork& w = *work;
    std::mt19937 rng(20240602);
    for (uint32_t round = 0; round < 30; ++round) {
        const uint32_t dict = 1024u << (round % 3);
        w.dict_size = dict;
        for (uint8_t& b : w.window) b = static_cast<uint8_t>(RandomBelow(rng, 256));
        const uint32_t first = dict + 516;
        const uint32_t pos = first + 8 + RandomBelow(rng, dict - 16);
        std::memcpy(w.window + pos, w.window + first, 8);
        PrepareEngine(&w, IndexCase{"first block", dict, first, first, pos + 1});
        for (uint32_t& links : w.quint_links) links = pos << 16 | pos;
        const reference::Match expected = reference::LongestMatch(w.window, dict, first, pos);
        const uint32_t length = FindMatch(&w, pos);
        EXPECT_EQ(length, expected.length) << "round " << round << " pos " << pos;
        EXPECT_EQ(w.distance_value, expected.distance_value) << "round " << round;
    }
}

}  // namespace
}  // namespace brima
