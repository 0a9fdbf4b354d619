// SPDX-License-Identifier: MIT
// Little-endian loads and stores for the engine's word-at-a-time reads of the window and the
// stream, and the bit writers' word-at-a-time stores of bits.
//
// The stream packs bits from the least significant bit of each byte up, and the compressor's
// comparisons count agreeing bytes from the low end of a word; both need byte 0 of a run in
// the lowest byte of the word whatever the machine. Loads go through memcpy: no alignment or
// aliasing assumptions.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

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

// Stores the 8 bytes of v at p, the lowest first.
inline void StoreLittle64(uint8_t* p, uint64_t v) {
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
    std::memcpy(p, &v, sizeof v);
}

}  // namespace brima
