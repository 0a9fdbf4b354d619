// SPDX-License-Identifier: MIT
// Private to the decompressor: the 8-bit decode tables of its byte-wise reader, built once at
// compile time by BuildDecodeTable and BuildLiteralTables from the fixed codes. The reader
// reads them where they are: nothing is copied or built per call.
//
// The literal tables decode a text literal with one look-up on the next 8 bits, or two for a
// code longer than 8 bits: literal_first gives the literal, or 0xFF for a long code, whose
// remaining bits are then looked up in literal_after4 (after its first 4 bits), literal_after6
// (after 6, when the first 6 are 0) or literal_after8 (after 8, when the first 8 are 0);
// literal_lengths holds the bits still to consume after the last look-up.
#pragma once

#include <array>
#include <cstdint>

#include "brima/engine/common/code_tables.h"

namespace brima::byte_tables {

using Table256 = std::array<uint8_t, 256>;

// Stores s at table[code + k * 2^length] for every k keeping the index inside the table.
template <typename Table>
constexpr void FillEvery(Table& table, unsigned code, unsigned length, uint8_t s) {
    for (unsigned x = code; x < table.size(); x += 1u << length) table[x] = s;
}

// Entry x holds the symbol whose code equals the low bits of x.
template <std::size_t N>
constexpr Table256 BuildDecodeTable(const std::array<uint8_t, N>& lengths,
                                    const std::array<uint8_t, N>& codes) {
    Table256 table{};
    for (unsigned s = N; s-- > 0;) FillEvery(table, codes[s], lengths[s], static_cast<uint8_t>(s));
    return table;
}

struct LiteralTables {
    Table256 first{};
    Table256 after4{};
    std::array<uint8_t, 128> after6{};
    Table256 after8{};
    Table256 lengths{};
};

constexpr LiteralTables BuildLiteralTables() {
    LiteralTables t;
    t.lengths = LiteralCodeLength;
    for (unsigned s = 256; s-- > 0;) {
        unsigned n = t.lengths[s];
        const unsigned code = LiteralCode[s];
        const auto sym = static_cast<uint8_t>(s);
        if (n <= 8) {
            FillEvery(t.first, code, n, sym);
        } else if ((code & 0xFF) != 0) {
            t.first[code & 0xFF] = 0xFF;
            if ((code & 0x3F) != 0) {
                n -= 4;
                t.lengths[s] = static_cast<uint8_t>(n);
                FillEvery(t.after4, code >> 4, n, sym);
            } else {
                n -= 6;
                t.lengths[s] = static_cast<uint8_t>(n);
                FillEvery(t.after6, code >> 6, n, sym);
            }
        } else {
            n -= 8;
            t.lengths[s] = static_cast<uint8_t>(n);
            FillEvery(t.after8, code >> 8, n, sym);
        }
    }
    return t;
}

inline constexpr Table256 LENGTH_DECODE = BuildDecodeTable(LengthCodeLength, LengthCode);
inline constexpr Table256 DISTANCE_DECODE = BuildDecodeTable(DistanceCodeLength, DistanceCode);
inline constexpr LiteralTables LITERAL_TABLES = BuildLiteralTables();

// Every 16-bit look-ahead decodes, the way the byte-wise reader uses the tables, to the
// literal whose code it begins with, taking exactly that code's bits. (Checked in slices of
// 8192 look-aheads, each within the compilers' budget for one constant evaluation.)
constexpr bool LiteralTablesDecodeEveryCode(unsigned first, unsigned end) {
    const LiteralTables& t = LITERAL_TABLES;
    for (unsigned p = first; p < end; ++p) {
        unsigned s;
        unsigned taken = 0;
        if ((p & 0xFF) != 0) {
            s = t.first[p & 0xFF];
            if (s == 0xFF) {
                if ((p & 0x3F) != 0) {
                    taken = 4;
                    s = t.after4[(p >> 4) & 0xFF];
                } else {
                    taken = 6;
                    s = t.after6[(p >> 6) & 0x7F];
                }
            }
        } else {
            taken = 8;
            s = t.after8[(p >> 8) & 0xFF];
        }
        taken += t.lengths[s];
        if (taken != LiteralCodeLength[s]) return false;
        if ((p & ((1u << taken) - 1)) != LiteralCode[s]) return false;
    }
    return true;
}
static_assert(LiteralTablesDecodeEveryCode(0x0000, 0x2000), "literal tables decode every code");
static_assert(LiteralTablesDecodeEveryCode(0x2000, 0x4000), "literal tables decode every code");
static_assert(LiteralTablesDecodeEveryCode(0x4000, 0x6000), "literal tables decode every code");
static_assert(LiteralTablesDecodeEveryCode(0x6000, 0x8000), "literal tables decode every code");
static_assert(LiteralTablesDecodeEveryCode(0x8000, 0xA000), "literal tables decode every code");
static_assert(LiteralTablesDecodeEveryCode(0xA000, 0xC000), "literal tables decode every code");
static_assert(LiteralTablesDecodeEveryCode(0xC000, 0xE000), "literal tables decode every code");
static_assert(LiteralTablesDecodeEveryCode(0xE000, 0x10000), "literal tables decode every code");

constexpr bool DecodeTableDecodesEveryCode(const Table256& table, const uint8_t* lengths,
                                           const uint8_t* codes) {
    for (unsigned x = 0; x < 256; ++x) {
        const unsigned s = table[x];
        if ((x & ((1u << lengths[s]) - 1)) != codes[s]) return false;
    }
    return true;
}
static_assert(DecodeTableDecodesEveryCode(LENGTH_DECODE, LengthCodeLength.data(),
                                          LengthCode.data()));
static_assert(DecodeTableDecodesEveryCode(DISTANCE_DECODE, DistanceCodeLength.data(),
                                          DistanceCode.data()));

}  // namespace brima::byte_tables
