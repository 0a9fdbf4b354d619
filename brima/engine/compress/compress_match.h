// SPDX-License-Identifier: MIT
// The compressor's match search.
//
// The candidates for pos are the offsets q of pos's pair hash with q from the block's chain
// floor (the start of the block's index) and pos - S + 1 on (S the dictionary size) up to
// pos - 2. A candidate's match length is the number of leading bytes on which the window from
// q and from pos agree, at most 516; it may run past the end of the data, which the token
// choice cuts. The result is 0 when no candidate reaches 2; otherwise the farthest candidate
// that reaches 516, or else the longest one and among equally long ones the nearest.
// distance_value is set to pos - q - 1 for the result and left alone when the result is 0.
//
// Match lengths are counted eight bytes at a time (little-endian loads, so the lowest
// differing byte is the first), never past the 516th byte of either run: exactly what a
// byte-by-byte comparison would read.
#pragma once

#include <bit>
#include <cstdint>

#include "brima/engine/common/little_endian.h"
#include "brima/engine/compress/compress_index.h"
#include "brima/engine/compress/compress_work.h"

namespace brima {

// The search past the pair table, for a pos whose pair's newest offset lies pair_distance
// back, within reach of the lowest candidate offset `floor` (compress_match.cpp).
uint32_t SearchChains(CompressWork* work, uint32_t pos, uint32_t floor, uint32_t pair_distance,
                      uint32_t wanted);

inline constexpr uint32_t MIN_DISTANCE = 2;  // the nearest candidate lies two bytes back

// Searches must come in ascending order of pos within a call; every offset below pos - 1 from
// the chains' first offset on is linked first. Inline up to the pair table's answer: the
// pair's newest offset is the nearest offset holding it, and if that lies out of reach, so do
// all others and no candidate reaches 2 bytes (most positions of incompressible data), which
// is answered here without a call.
//
// A caller that only takes a match of `wanted` bytes or more (the look at the next position)
// says so: the result is then exact where it reaches `wanted`, and otherwise only known to be
// below it (distance_value may be left alone), which spares the searches that can only find
// shorter matches.
inline uint32_t FindMatch(CompressWork* work, uint32_t pos, uint32_t wanted = 1) {
    LinkOffsetsBelow(work, pos - 1);
    const uint32_t reach_floor = pos - work->dict_size + 1;
    const uint32_t floor = work->chain_floor > reach_floor ? work->chain_floor : reach_floor;
    const uint32_t pair = PairKey(work->window + pos);
    const uint32_t pair_distance =
        PairRowReady(work, pair) ? ChainDistance(work->chain_offset0 + pos, work->pair_last[pair])
                                 : 0;
    if (pair_distance < MIN_DISTANCE || pair_distance > pos - floor) return 0;
    return SearchChains(work, pos, floor, pair_distance, wanted);
}

// Number of leading bytes on which a and b agree, at most COMPRESS_LOOKAHEAD, given that
// the first `known` of them agree.
inline uint32_t MatchLength(const uint8_t* a, const uint8_t* b, uint32_t known) {
    uint32_t n = known;
    while (n + 8 <= COMPRESS_LOOKAHEAD) {
        const uint64_t diff = LoadLittle64(a + n) ^ LoadLittle64(b + n);
        if (diff != 0) return n + static_cast<uint32_t>(std::countr_zero(diff)) / 8;
        n += 8;
    }
    while (n < COMPRESS_LOOKAHEAD && a[n] == b[n]) ++n;
    return n;
}

}  // namespace brima
