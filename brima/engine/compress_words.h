// Word-at-a-time window reads for the compressor's index and match search.
//
// Loads go through memcpy (no alignment or aliasing assumptions) and are put in little-endian
// order, so byte 0 of a run is always the lowest byte of the word whatever the machine. The
// match length compares eight bytes at a time and never reads past the 516th byte of either
// run, so it reads exactly what a byte-by-byte comparison would be allowed to read.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "brima/engine/brima_engine.h"

namespace brima {

inline uint32_t LoadLittle32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap32(v);
    return v;
}

inline uint64_t LoadLittle64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
    return v;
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
