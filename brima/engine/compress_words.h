// Word-at-a-time match length for the compressor's search.
//
// The match length compares eight bytes at a time (little-endian loads, so the lowest
// differing byte is the first) and never reads past the 516th byte of either run, so it reads
// exactly what a byte-by-byte comparison would be allowed to read.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "brima/engine/brima_engine.h"
#include "brima/engine/little_endian.h"

namespace brima {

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
