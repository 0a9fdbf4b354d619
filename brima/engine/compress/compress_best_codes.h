// SPDX-License-Identifier: MIT
// The exact bit cost of every token the optimal parse may choose, and the bits it writes for
// it, both derived at compile time from the fixed tables in code_tables.h.
//
// A copy begins with one bit sequence for its length (flag bit 1, length code, extra bits),
// here one table entry per length 2..518, then the distance code of the high part u of the
// distance value D - 1 and its low bits: 2 low bits for a copy of length 2, the dictionary
// byte's 4, 5 or 6 otherwise. A literal costs 9 bits in binary mode and 1 + its code length in
// text mode. The end code is 16 bits, once per stream. The parse adds exactly these numbers,
// so the bits it minimises are the bits the stream holds.
#pragma once

#include <array>
#include <cstdint>

#include "brima/engine/common/code_tables.h"
#include "brima/engine/compress/compress_best.h"

namespace brima::best {

inline constexpr uint32_t SHORT_COPY = 2;  // the length whose distance has 2 low bits
inline constexpr uint32_t SHORT_COPY_LOW_BITS = 2;
inline constexpr uint32_t END_CODE_BITS = 16;
inline constexpr uint32_t END_CODE_VALUE = 0xFF01;  // flag 1, group 15's seven 0s, eight 1s
inline constexpr uint32_t BINARY_LITERAL_BITS = 9;

struct CopyLengthCodes {
    std::array<uint8_t, BEST_MAX_COPY + 1> bits{};    // by copy length; 0 and 1 unused
    std::array<uint16_t, BEST_MAX_COPY + 1> value{};  // bit 0 sent first
};

constexpr CopyLengthCodes MakeCopyLengthCodes() {
    CopyLengthCodes c;
    for (uint32_t group = 0; group < LengthBase.size(); ++group) {
        const uint32_t count = 1u << LengthExtraBits[group];
        for (uint32_t extra = 0; extra < count; ++extra) {
            const uint32_t length = LengthBase[group] + extra + 2;
            if (length > BEST_MAX_COPY) break;  // group 15, extra 255: the end code
            c.bits[length] =
                static_cast<uint8_t>(1 + LengthCodeLength[group] + LengthExtraBits[group]);
            c.value[length] = static_cast<uint16_t>(1u | (LengthCode[group] << 1) |
                                                    (extra << (1 + LengthCodeLength[group])));
        }
    }
    return c;
}

inline constexpr CopyLengthCodes CopyLength = MakeCopyLengthCodes();

static_assert(CopyLength.bits[2] == 4 && CopyLength.bits[3] == 3 && CopyLength.bits[9] == 6 &&
              CopyLength.bits[10] == 7 && CopyLength.bits[518] == 16);
static_assert(CopyLength.value[3] == 0x7 && CopyLength.value[518] == 0xFE01);

// Bits of one literal in each mode.
inline constexpr std::array<uint8_t, 256> MakeLiteralBits(uint32_t mode) {
    std::array<uint8_t, 256> bits{};
    for (uint32_t b = 0; b < 256; ++b)
        bits[b] = static_cast<uint8_t>(mode == MODE_TEXT ? 1 + LiteralCodeLength[b]
                                                         : BINARY_LITERAL_BITS);
    return bits;
}

// What the parse needs to price tokens under one mode and dictionary.
struct CostModel {
    uint32_t mode;
    uint32_t dict_size;  // farthest distance of a copy longer than 2
    uint32_t dict_bits;  // low distance bits of such a copy
    std::array<uint8_t, 256> literal_bits;
};

inline constexpr uint32_t DictionaryBits(uint32_t dict_size) {
    return dict_size == 1024 ? 4 : dict_size == 2048 ? 5 : 6;
}

inline CostModel MakeCostModel(uint32_t mode, uint32_t dict_size) {
    return CostModel{mode, dict_size, DictionaryBits(dict_size), MakeLiteralBits(mode)};
}

// Distance code plus low bits for distance D with that many low bits.
inline uint32_t DistanceBits(uint32_t distance, uint32_t low_bits) {
    return DistanceCodeLength[(distance - 1) >> low_bits] + low_bits;
}

}  // namespace brima::best
