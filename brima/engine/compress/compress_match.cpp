// SPDX-License-Identifier: MIT
// FindMatch over the search chains and the pair table, by length class.
//
// Every candidate of 5 bytes or more shares pos's first five bytes and so its five-byte hash,
// and every one of 3 or more its triple hash. The five-byte chain is walked first, from the
// nearest offset back to the reach: if a candidate on it reaches 5 bytes, the longest match is
// among its candidates, and the walk's best is the result. Otherwise no candidate is longer
// than 4, and the triple chain is walked, but only up to the first candidate of 4: walking
// from the nearest, that one wins. Where the letters are few (four-letter data, say) the
// triple chain holds nearly every offset and the five-byte chain a few. A candidate's first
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
//
// A binary tree giving the same match is slower than these chains (its walks alone 2.5x to 2.8x
// the compressor on binary; only where chains grow long, 3.6% at best): measured, see
// bench/LOG.md.
#include "brima/engine/compress/compress_match.h"

#include <bit>

#include "brima/engine/compress/compress_index.h"

namespace brima {
namespace {

constexpr uint32_t MIN_TRIPLE = 3;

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

// Walks one chain from its head back to the reach and gives the best candidate found as
// (length << 16) | offset, 0 if the chain holds none within reach (a length below MIN_TRIPLE
// is a colliding hash's, kept to spare the loop a branch: it is no match); sets `full` to the
// result when a candidate reaches 516 (the farthest such). The walk stops early once a
// candidate reaches `enough`, the longest any candidate can have when the nearest of that
// length wins (a template argument: the five-byte walk has no such length, and its loop no
// test for it).
struct Walk {
    const uint8_t* window;
    uint32_t pos;
    uint32_t floor;
    uint32_t reach;  // the greatest distance a candidate may lie back
    uint32_t at;     // pos's stream position
    uint64_t first;  // pos's first eight bytes
};

// Compares the candidate d back into the walk's best; true where the walk ends there.
template <uint32_t enough>
inline bool Consider(const Walk& w, uint32_t d, uint32_t* best, uint32_t* full) {
    const uint8_t* here = w.window + w.pos;
    const uint32_t q = w.pos - d;
    const uint8_t* there = w.window + q;
    const uint64_t diff = LoadLittle64(there) ^ w.first;
    if (diff != 0) {
        const uint32_t n = static_cast<uint32_t>(std::countr_zero(diff)) / 8;
        const uint32_t key = n << 16 | q;
        *best = key > *best ? key : *best;
        return enough < 8 && n >= enough;  // (a length below 8 has differed here)
    }
    const uint32_t best_length = *best >> 16;
    if (best_length > 8 &&
        LoadLittle64(there + best_length - 8) != LoadLittle64(here + best_length - 8))
        return false;
    const uint32_t n = MatchLength(there, here, 8);
    if (n == COMPRESS_LOOKAHEAD) {
        *full = FarthestFull(w.window, w.pos, w.floor, q);
        *best = COMPRESS_LOOKAHEAD << 16;
        return true;
    }
    const uint32_t key = n << 16 | q;
    *best = key > *best ? key : *best;
    return false;
}

// One link an offset (the triple chain).
template <uint32_t enough>
inline uint32_t WalkChain(const Walk& w, uint32_t head, const uint16_t* prev, uint32_t* full) {
    uint32_t best = 0;
    for (uint32_t link = head;; link = prev[ChainSlot(link)]) {
        const uint32_t d = ChainDistance(w.at, link);
        if (d > w.reach || Consider<enough>(w, d, &best, full)) break;
    }
    return best;
}

// Two links an offset (the five-byte chain; compress_index.h): the walk waits for one load
// per two candidates. The low half of an offset's links is followed only after the high half
// was found within reach.
template <uint32_t enough>
inline uint32_t WalkTwoLinks(const Walk& w, uint32_t head, const uint32_t* links, uint32_t* full) {
    uint32_t best = 0;
    for (uint32_t link = head;;) {
        const uint32_t d = ChainDistance(w.at, link);
        if (d > w.reach) break;
        const uint32_t both = links[ChainSlot(link)];
        if (Consider<enough>(w, d, &best, full)) break;
        const uint32_t d_next = ChainDistance(w.at, both >> 16);
        if (d_next > w.reach || Consider<enough>(w, d_next, &best, full)) break;
        link = both;  // the low half (ChainDistance and ChainSlot read no more)
    }
    return best;
}

}  // namespace

uint32_t SearchChains(CompressWork* work, uint32_t pos, uint32_t floor, uint32_t pair_distance,
                      uint32_t wanted) {
    const uint8_t* window = work->window;
    const uint8_t* here = window + pos;
    const Walk w{window, pos, floor, pos - floor, work->chain_offset0 + pos, LoadLittle64(here)};

    // Every candidate of QUINT bytes or more is on pos's five-byte chain: if one is found
    // there, the best of that chain is the best of all. Otherwise no candidate is longer than
    // QUINT - 1, and the triple chain is walked until the first (nearest) of that length.
    uint32_t full = 0;
    uint32_t best = WalkTwoLinks<COMPRESS_LOOKAHEAD + 1>(w, work->quint_head[QuintHash(here)],
                                                         work->quint_links, &full);
    if ((best >> 16) < QUINT) {
        if (wanted >= QUINT) return 0;
        best =
            WalkChain<QUINT - 1>(w, work->triple_head[TripleHash(here)], work->triple_prev, &full);
    }
    if ((best >> 16) == COMPRESS_LOOKAHEAD) {
        work->distance_value = pos - full - 1;
        return COMPRESS_LOOKAHEAD;
    }
    if ((best >> 16) >= MIN_TRIPLE) {
        work->distance_value = pos - (best & 0xFFFFu) - 1;
        return best >> 16;
    }

    // No candidate reaches 3: the pair's newest offset, within reach (FindMatch saw to that),
    // is the result where the window holds pos's pair there.
    if (PairKey(here - pair_distance) == PairKey(here)) {
        work->distance_value = pair_distance - 1;
        return 2;
    }
    return 0;
}

}  // namespace brima
