// FindMatch over the search chain and the pair table, by length class.
//
// Every candidate of 3 bytes or more shares pos's first three bytes and so its triple hash;
// the triple chain is walked from the nearest offset back to the reach. A candidate's first
// eight bytes are compared as one word: a difference within them gives its length at once;
// only a candidate that agrees on all eight is compared on in the window, a word at a time,
// and only if it agrees on the eight bytes that would make it as long as the best so far. The
// best is kept as one key, length above offset, so the longest wins and of equal lengths the
// nearer, in whatever order they come.
//
// Reaching 516 is the exception, where the farthest wins. Every offset within reach whose
// 516 bytes agree with pos's is a candidate (it shares the pair hash), so once one is found the
// window itself is scanned up from the reach for the first such offset; in a run or a short
// period that is found at once.
//
// When no candidate reaches 3 bytes, every candidate is exactly 2 long and the nearest wins:
// the newest offset of pos's byte pair (a candidate of the same pair hash and first byte has
// the same second byte, so candidates of 2 or more are exactly the offsets of the same pair).
// The result is that of comparing every candidate in full.
#include "brima/engine/compress_match.h"

#include <bit>

#include "brima/engine/compress_chains.h"
#include "brima/engine/compress_words.h"

namespace brima {
namespace {

constexpr uint32_t MIN_TRIPLE = 3;
constexpr uint32_t MIN_DISTANCE = 2;  // the nearest candidate lies two bytes back

// The farthest offset from `floor` on whose 516 bytes agree with pos's; `nearest`, which
// does, if none before it.
uint32_t FarthestFull(const uint8_t* window, uint32_t pos, uint32_t floor, uint32_t nearest) {
    const uint8_t* here = window + pos;
    const uint64_t head = LoadLittle64(here);
    for (uint32_t q = floor; q < nearest; ++q) {
        if (LoadLittle64(window + q) != head) continue;
        if (MatchLength(window + q, here, 8) == COMPRESS_LOOKAHEAD) return q;
    }
    return nearest;
}

}  // namespace

uint32_t FindMatch(CompressWork* work, uint32_t pos) {
    LinkOffsetsBelow(work, pos - 1);
    const uint8_t* window = work->window;
    const uint8_t* here = window + pos;
    const uint32_t reach_floor = pos - work->dict_size + 1;
    const uint32_t floor = work->chain_floor > reach_floor ? work->chain_floor : reach_floor;
    const uint32_t reach = pos - floor;  // the greatest distance a candidate may lie back
    const uint32_t at = work->chain_offset0 + pos;

    // The nearest offset of pos's pair, needed when no candidate reaches 3 bytes; looked up
    // first so that the load overlaps the walk of the triple chain.
    const uint32_t pair_distance = ChainDistance(at, work->pair_last[PairKey(here)]);

    // The best so far as (length << 16) | offset: the larger key is the longer candidate, or
    // of equal length the nearer one.
    const uint64_t head = LoadLittle64(here);
    uint32_t best = 0;
    for (uint32_t link = work->triple_head[TripleHash(here)];;
         link = work->triple_prev[ChainSlot(link)]) {
        const uint32_t d = ChainDistance(at, link);
        if (d > reach) break;
        const uint32_t q = pos - d;
        const uint8_t* there = window + q;
        const uint64_t diff = LoadLittle64(there) ^ head;
        if (diff != 0) {
            const uint32_t n = static_cast<uint32_t>(std::countr_zero(diff)) / 8;
            const uint32_t key = n >= MIN_TRIPLE ? (n << 16 | q) : 0;
            best = key > best ? key : best;
            continue;
        }
        const uint32_t best_length = best >> 16;
        if (best_length > 8 &&
            LoadLittle64(there + best_length - 8) != LoadLittle64(here + best_length - 8))
            continue;
        const uint32_t n = MatchLength(there, here, 8);
        if (n == COMPRESS_LOOKAHEAD) {
            work->distance_value = pos - FarthestFull(window, pos, floor, q) - 1;
            return COMPRESS_LOOKAHEAD;
        }
        const uint32_t key = n << 16 | q;
        best = key > best ? key : best;
    }
    if (best != 0) {
        work->distance_value = pos - (best & 0xFFFFu) - 1;
        return best >> 16;
    }

    // An entry counts where it lies within reach (and no nearer than the nearest candidate)
    // and the window holds pos's pair there; compress_chains.cpp says why that is enough.
    if (pair_distance >= MIN_DISTANCE && pair_distance <= reach &&
        PairKey(here - pair_distance) == PairKey(here)) {
        work->distance_value = pair_distance - 1;
        return 2;
    }
    return 0;
}

}  // namespace brima
