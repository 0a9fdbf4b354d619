// SPDX-License-Identifier: MIT
// Slicing-by-16 for the CRC-32: sixteen 256-entry tables, where table k holds the register
// change of a byte followed by k zero bytes, so sixteen input bytes fold into the register
// with sixteen independent lookups instead of a chain of sixteen dependent ones. The tables
// are generated at compile time from the one byte-wise table in crc32.h and check themselves.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "brima/crc32/crc32.h"

namespace brima {

inline constexpr std::size_t CRC32_SLICES = 16;

using Crc32SliceTables = std::array<std::array<uint32_t, 256>, CRC32_SLICES>;

constexpr Crc32SliceTables MakeCrc32SliceTables() {
    Crc32SliceTables tables{};
    tables[0] = Crc32Table;
    for (std::size_t k = 1; k < CRC32_SLICES; ++k)
        for (std::size_t n = 0; n < 256; ++n) {
            const uint32_t prev = tables[k - 1][n];
            tables[k][n] = Crc32Table[prev & 0xFFu] ^ (prev >> 8);
        }
    return tables;
}

inline constexpr Crc32SliceTables Crc32SliceTable = MakeCrc32SliceTables();

// Table k must be the byte-wise update of byte n followed by k zero bytes.
constexpr bool SliceTableMatchesByteWise(std::size_t k, uint32_t n) {
    uint32_t crc = Crc32Table[n];
    for (std::size_t z = 0; z < k; ++z) crc = Crc32Table[crc & 0xFFu] ^ (crc >> 8);
    return Crc32SliceTable[k][n] == crc;
}
static_assert(SliceTableMatchesByteWise(1, 1) && SliceTableMatchesByteWise(7, 0x80) &&
              SliceTableMatchesByteWise(15, 0xFF) && SliceTableMatchesByteWise(15, 0x5A));
static_assert(Crc32SliceTable[CRC32_SLICES - 1][0] == 0);

// Four bytes as a little-endian word, the order in which the reflected register takes them
// (one plain load on a little-endian processor, and right on any other).
inline uint32_t LoadLittleEndian32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// Sixteen bytes at a time while they last, then byte by byte.
inline uint32_t Crc32SliceBy16(const uint8_t* bytes, std::size_t count, uint32_t crc) {
    const auto& t = Crc32SliceTable;
    while (count >= CRC32_SLICES) {
        const uint32_t w[4] = {LoadLittleEndian32(bytes) ^ crc, LoadLittleEndian32(bytes + 4),
                               LoadLittleEndian32(bytes + 8), LoadLittleEndian32(bytes + 12)};
        crc = t[15][w[0] & 0xFFu] ^ t[14][(w[0] >> 8) & 0xFFu] ^ t[13][(w[0] >> 16) & 0xFFu] ^
              t[12][w[0] >> 24] ^ t[11][w[1] & 0xFFu] ^ t[10][(w[1] >> 8) & 0xFFu] ^
              t[9][(w[1] >> 16) & 0xFFu] ^ t[8][w[1] >> 24] ^ t[7][w[2] & 0xFFu] ^
              t[6][(w[2] >> 8) & 0xFFu] ^ t[5][(w[2] >> 16) & 0xFFu] ^ t[4][w[2] >> 24] ^
              t[3][w[3] & 0xFFu] ^ t[2][(w[3] >> 8) & 0xFFu] ^ t[1][(w[3] >> 16) & 0xFFu] ^
              t[0][w[3] >> 24];
        bytes += CRC32_SLICES;
        count -= CRC32_SLICES;
    }
    for (std::size_t i = 0; i < count; ++i) crc = t[0][(crc ^ bytes[i]) & 0xFFu] ^ (crc >> 8);
    return crc;
}

}  // namespace brima
