// FindMatch against its definition, by brute force on random windows: every offset of the
// same pair hash within reach and from the block's floor (its index start) on is a candidate,
// the longest wins, the nearest among equally long ones, and the farthest among those that
// reach 516. Both the engine's search and the reference's are held to it.
//
// The windows are built to reach every part of the searches: small alphabets give many
// candidates with long partial matches (long chains; the reference's long search with its
// border table), periodic stretches with a few changed bytes give matches of 516, and byte
// pairs with equal hash but different bytes test that colliding pairs are never taken for
// matches. The engine links the bytes before the floor too, as it does after a slide.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "brima/engine/brima_engine.h"
#include "brima/engine/compress_index.h"
#include "brima/engine/compress_match.h"
#include "tests/engine/compress_inputs.h"
#include "tests/engine/reference/compress_reference.h"

namespace brima {
namespace {

using test::RandomBelow;

// The pair hash that groups the candidates: 4 a + 5 b for the bytes a, b at p and p + 1.
uint32_t PairHash(const uint8_t* window, uint32_t p) {
    return 4u * window[p] + 5u * window[p + 1];
}

struct Expected {
    uint32_t length = 0;
    uint32_t value = 0;
};

// The definition, applied directly to the window.
Expected BruteForceMatch(const CompressWork& w, uint32_t start, uint32_t pos) {
    const uint32_t lowest = std::max(start, pos - w.dict_size + 1);
    const uint32_t hash = PairHash(w.window, pos);
    Expected best;
    for (uint32_t q = lowest; q + 2 <= pos; ++q) {
        if (PairHash(w.window, q) != hash) continue;
        uint32_t n = 0;
        while (n < COMPRESS_LOOKAHEAD && w.window[q + n] == w.window[pos + n]) ++n;
        if (n < 2) continue;
        if (best.length == COMPRESS_LOOKAHEAD) break;  // the farthest 516 stands
        if (n >= best.length) best = {n, pos - q - 1};
    }
    return best;
}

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

struct SearchUnderTest {
    const char* name;
    void (*prepare)(CompressWork*, const IndexCase&);
    uint32_t (*find_match)(CompressWork*, uint32_t);
};

void PrepareEngine(CompressWork* w, const IndexCase& layout) {
    ResetChains(w, layout.history);
    w->chain_floor = layout.start;
}

void PrepareReference(CompressWork* w, const IndexCase& layout) {
    reference::BuildPositionIndex(w, layout.start, layout.stop);
}

// The engine's search, and the reference's, which the engine is also pinned against.
const SearchUnderTest kSearches[] = {
    {"engine", PrepareEngine, FindMatch},
    {"reference", PrepareReference, reference::FindMatch},
};

// Fills one window, indexes it as the layout says, and checks the searches up through it
// (ascending, as the encoder's go, with gaps).
void CheckWindow(const SearchUnderTest& search, const IndexCase& layout, Fill fill,
                 std::mt19937& rng, CompressWork& w) {
    w.dict_size = layout.dict_size;
    FillWindow(w, fill, rng);
    search.prepare(&w, layout);
    const uint32_t first = std::max(layout.start, layout.dict_size);
    uint32_t failures = 0;
    for (uint32_t pos = first; pos < layout.stop && failures < 5;
         pos += 1 + RandomBelow(rng, 4)) {
        const Expected expected = BruteForceMatch(w, layout.start, pos);
        w.distance_value = 0xABCDEF;
        const uint32_t length = search.find_match(&w, pos);
        const uint32_t value = length == 0 ? 0 : w.distance_value;
        if (length != expected.length || value != expected.value) ++failures;
        EXPECT_EQ(length, expected.length) << "pos " << pos;
        EXPECT_EQ(value, expected.value) << "pos " << pos;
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
    const Fill fills[] = {Fill::TwoLetters, Fill::FourLetters, Fill::Periodic,
                          Fill::HashCollisions, Fill::Mixed};
    auto work = std::make_unique<CompressWork>();
    std::mt19937 rng(20240601);
    for (const auto& search : kSearches) {
        for (const auto& layout : layouts) {
            for (Fill fill : fills) {
                for (int round = 0; round < 3; ++round) {
                    SCOPED_TRACE(std::string(search.name) + " " + layout.name + " fill " +
                                 std::to_string(static_cast<int>(fill)) + " round " +
                                 std::to_string(round));
                    CheckWindow(search, layout, fill, rng, *work);
                }
            }
        }
    }
}

}  // namespace
}  // namespace brima
