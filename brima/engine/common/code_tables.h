// SPDX-License-Identifier: MIT
// The fixed prefix codes of the compressed stream format.
//
// Only the code *lengths* are written down by hand; the code values follow from them by the
// canonical rule of the format (longest codes first, higher symbols first among equal lengths,
// each code the previous plus one, shifted right when the length drops, then bit-reversed so
// that bit 0 is the first bit sent). Deriving them at compile time means the published length
// and distance code values, and the literal check values, test the rule instead of being
// trusted copies. The compressor and the decompressor both read these tables and nothing else.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace brima {

inline constexpr std::array<uint8_t, 256> LiteralCodeLength = {
    11, 12, 12, 12, 12, 12, 12, 12, 12, 8,  7,  12, 12, 7,  12, 12,  // 0x00
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 13, 12, 12, 12, 12, 12,  // 0x10
    4,  10, 8,  12, 10, 12, 10, 8,  7,  7,  8,  9,  7,  6,  7,  8,   // 0x20
    7,  6,  7,  7,  7,  7,  8,  7,  7,  8,  8,  12, 11, 7,  9,  11,  // 0x30
    12, 6,  7,  6,  6,  5,  7,  8,  8,  6,  11, 9,  6,  7,  6,  6,   // 0x40
    7,  11, 6,  6,  6,  7,  9,  8,  9,  9,  11, 8,  11, 9,  12, 8,   // 0x50
    12, 5,  6,  6,  6,  5,  6,  6,  6,  5,  11, 7,  5,  6,  5,  5,   // 0x60
    6,  10, 5,  5,  5,  5,  8,  7,  8,  8,  10, 11, 11, 12, 12, 12,  // 0x70
    13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13,  // 0x80
    13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13,  // 0x90
    13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13,  // 0xA0
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12,  // 0xB0
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12,  // 0xC0
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12,  // 0xD0
    13, 12, 13, 13, 13, 12, 13, 13, 13, 12, 13, 13, 13, 13, 12, 13,  // 0xE0
    13, 13, 12, 12, 12, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13,  // 0xF0
};

// Copy-length groups 0..15: code length, plain extra bits, and the base of the group's lengths
// (copy length = base + extra value + 2). Group 15 with extra value 255 is the end code.
inline constexpr std::array<uint8_t, 16> LengthCodeLength = {3, 2, 3, 3, 4, 4, 4, 5,
                                                             5, 5, 5, 6, 6, 6, 7, 7};
inline constexpr std::array<uint8_t, 16> LengthExtraBits = {0, 0, 0, 0, 0, 0, 0, 0,
                                                            1, 2, 3, 4, 5, 6, 7, 8};
inline constexpr std::array<uint16_t, 16> LengthBase = {0, 1,  2,  3,  4,  5,  6,   7,
                                                        8, 10, 14, 22, 38, 70, 134, 262};

// High part u (0..63) of a distance value.
inline constexpr std::array<uint8_t, 64> DistanceCodeLength = {
    2, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6, 6, 6, 6, 6, 6,  //
    6, 6, 6, 6, 6, 6, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7,  //
    7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7,  //
    8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8,  //
};

// The canonical rule of the format, applied to a table of code lengths.
template <typename Code, std::size_t N>
constexpr std::array<Code, N> DeriveCodes(const std::array<uint8_t, N>& lengths) {
    std::array<Code, N> codes{};
    unsigned max_len = 0;
    unsigned min_len = 255;
    for (uint8_t len : lengths) {
        max_len = len > max_len ? len : max_len;
        min_len = len < min_len ? len : min_len;
    }
    bool first = true;
    unsigned code = 0;
    unsigned prev_len = 0;
    for (unsigned len = max_len; len >= min_len && len > 0; --len) {
        for (std::size_t s = N; s-- > 0;) {
            if (lengths[s] != len) continue;
            if (first) {
                code = 0;
                first = false;
            } else {
                code += 1;
                if (len < prev_len) code >>= (prev_len - len);
            }
            prev_len = len;
            unsigned reversed = 0;
            for (unsigned b = 0; b < len; ++b)
                if (code & (1u << b)) reversed |= 1u << (len - 1 - b);
            codes[s] = static_cast<Code>(reversed);
        }
    }
    return codes;
}

inline constexpr std::array<uint16_t, 256> LiteralCode = DeriveCodes<uint16_t>(LiteralCodeLength);
inline constexpr std::array<uint8_t, 16> LengthCode = DeriveCodes<uint8_t>(LengthCodeLength);
inline constexpr std::array<uint8_t, 64> DistanceCode = DeriveCodes<uint8_t>(DistanceCodeLength);

// The published values check the rule.
static_assert(LengthCode == std::array<uint8_t, 16>{0x05, 0x03, 0x01, 0x06, 0x0A, 0x02, 0x0C, 0x14,
                                                    0x04, 0x18, 0x08, 0x30, 0x10, 0x20, 0x40,
                                                    0x00});
static_assert(DistanceCode == std::array<uint8_t, 64>{
                                  0x03, 0x0D, 0x05, 0x19, 0x09, 0x11, 0x01, 0x3E, 0x1E, 0x2E, 0x0E,
                                  0x36, 0x16, 0x26, 0x06, 0x3A, 0x1A, 0x2A, 0x0A, 0x32, 0x12, 0x22,
                                  0x42, 0x02, 0x7C, 0x3C, 0x5C, 0x1C, 0x6C, 0x2C, 0x4C, 0x0C, 0x74,
                                  0x34, 0x54, 0x14, 0x64, 0x24, 0x44, 0x04, 0x78, 0x38, 0x58, 0x18,
                                  0x68, 0x28, 0x48, 0x08, 0xF0, 0x70, 0xB0, 0x30, 0xD0, 0x50, 0x90,
                                  0x10, 0xE0, 0x60, 0xA0, 0x20, 0xC0, 0x40, 0x80, 0x00});
static_assert(LiteralCode[0x00] == 0x0490 && LiteralCode[0x09] == 0x00B8 &&
              LiteralCode[0x0A] == 0x0062 && LiteralCode[0x0D] == 0x0022 &&
              LiteralCode[0x20] == 0x000F && LiteralCode[0x30] == 0x005C &&
              LiteralCode[0x41] == 0x0031 && LiteralCode[0x61] == 0x0007 &&
              LiteralCode[0x65] == 0x001B && LiteralCode[0x74] == 0x0005 &&
              LiteralCode[0x7F] == 0x03A0 && LiteralCode[0x80] == 0x0240 &&
              LiteralCode[0xFF] == 0x0000);

// The shortest copy.
inline constexpr uint32_t COMPRESS_MIN_COPY = LengthBase[0] + 2u;

// Decoded symbol numbers: 0..255 literal, 256..772 copy of length (symbol - 254).
inline constexpr uint32_t FIRST_COPY_SYMBOL = 256;  // the copy of length 2
inline constexpr uint32_t SYMBOL_END = 773;
inline constexpr uint32_t SYMBOL_ERROR = 774;
inline constexpr uint32_t COMPRESS_SYMBOLS = 774;

// The end code: a copy's flag and group 15 with every extra bit set, the copy length 519
// that no copy has; no distance follows it. In stream order 1, 0000000, 11111111.
inline constexpr unsigned END_GROUP = 15;
inline constexpr unsigned END_EXTRA = 255;
inline constexpr uint32_t END_LENGTH = LengthBase[END_GROUP] + 2u + END_EXTRA;
inline constexpr uint32_t END_CODE_BITS =
    1u + LengthCodeLength[END_GROUP] + LengthExtraBits[END_GROUP];
inline constexpr uint32_t END_CODE =
    1u | uint32_t{LengthCode[END_GROUP]} << 1 | END_EXTRA << (1u + LengthCodeLength[END_GROUP]);
static_assert(END_LENGTH == 519 && END_CODE_BITS == 16 && END_CODE == 0xFF01);

constexpr bool IsEndCode(unsigned group, unsigned extra) {
    return group == END_GROUP && extra == END_EXTRA;
}

}  // namespace brima
