// Counting sort of the block's offsets by pair hash: count, running sums, then place from the
// last offset down so that each hash's offsets come out ascending. All counters are 16 bits;
// a block indexes at most 8708 offsets.
#include "brima/engine/compress_index.h"

#include <cstring>

namespace brima {

void BuildPositionIndex(CompressWork* work, uint32_t start, uint32_t last) {
    uint16_t* hash_start = work->hash_start;
    const uint8_t* window = work->window;
    std::memset(hash_start, 0, sizeof work->hash_start);
    for (uint32_t p = start; p <= last; ++p) ++hash_start[PairHash(window, p)];
    uint16_t sum = 0;
    for (uint32_t h = 0; h < COMPRESS_HASH_SIZE; ++h) {
        sum = static_cast<uint16_t>(sum + hash_start[h]);
        hash_start[h] = sum;
    }
    for (uint32_t p = last + 1; p-- > start;) {
        const uint16_t slot = --hash_start[PairHash(window, p)];
        work->positions[slot] = static_cast<uint16_t>(p);
    }
}

}  // namespace brima
