// The compressor's position index: for one block, the window offsets from a start offset
// through the stop offset, grouped by the hash of their first two bytes and ascending within a
// hash. Rebuilt per block by a counting sort instead of chains kept up to date per position.
#pragma once

#include <cstdint>

#include "brima/engine/brima_engine.h"

namespace brima {

// 4 a + 5 b for the bytes a, b at p and p + 1: 0..2295. Two offsets with the same hash and the
// same first byte also share the second byte, so matches never compare second bytes.
inline uint32_t PairHash(const uint8_t* window, uint32_t p) {
    return 4u * window[p] + 5u * window[p + 1];
}
static_assert(4u * 255 + 5u * 255 < COMPRESS_HASH_SIZE);

// Fills positions and hash_start for the offsets start..last, both included. Afterwards
// hash_start[h] is the index in positions of the first offset of hash h.
void BuildPositionIndex(CompressWork* work, uint32_t start, uint32_t last);

}  // namespace brima
