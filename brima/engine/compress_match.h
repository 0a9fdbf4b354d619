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

#include "brima/engine/brima_engine.h"
#include "brima/engine/little_endian.h"

namespace brima {

// Searches must come in ascending order of pos within a call; every offset below pos - 1 from
// the chains' first offset on is linked first.
uint32_t FindMatch(CompressWork* work, uint32_t pos);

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
