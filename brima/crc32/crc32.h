// SPDX-License-Identifier: MIT
// The CRC-32 that covers the uncompressed side of every BRIMA call: the standard reflected
// polynomial 0xEDB88320, least significant bit first, as zlib, gzip and PNG compute it.
// Crc32Update only folds bytes into a register; the callers start it at 0xFFFFFFFF and invert
// the result, so a running CRC can be carried across any number of transfers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace brima {

inline constexpr uint32_t CRC32_POLYNOMIAL = 0xEDB88320u;
inline constexpr uint32_t CRC32_START = 0xFFFFFFFFu;

constexpr std::array<uint32_t, 256> MakeCrc32Table() {
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? CRC32_POLYNOMIAL ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

inline constexpr std::array<uint32_t, 256> Crc32Table = MakeCrc32Table();
static_assert(Crc32Table[0] == 0 && Crc32Table[1] == 0x77073096u && Crc32Table[128] == 0xEDB88320u);

// For each byte b: crc = T[(crc ^ b) & 0xFF] ^ (crc >> 8). No start value, no final inversion.
uint32_t Crc32Update(const uint8_t* bytes, std::size_t count, uint32_t crc);

}  // namespace brima
