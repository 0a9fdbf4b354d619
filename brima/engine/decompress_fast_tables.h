// Private to the decompressor: whole-token decode tables for its fast path, derived at compile
// time from the fixed codes of code_tables.h.
//
// A primary entry is looked up with the next FAST_BITS stream bits, the token's flag bit
// first, and resolves a literal (flag and code) or the head of a copy (flag and length code)
// in one step, carrying the number of bits it covers. Text literals whose flag and code are
// longer than FAST_BITS (codes of 12 and 13 bits) go through one small second table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "brima/engine/code_tables.h"

namespace brima::fast {

inline constexpr unsigned FAST_BITS = 12;
inline constexpr uint32_t FAST_MASK = (1u << FAST_BITS) - 1;
// Longest literal token: flag bit and a 13-bit code.
inline constexpr unsigned LONG_LITERAL_BITS = 14;
inline constexpr unsigned SUB_BITS = LONG_LITERAL_BITS - FAST_BITS;

// Primary entry kinds, by value range:
//   below ENTRY_SUB            literals: count << 24 | second byte << 16 | first byte << 8
//                                        | bits of flags and codes; count is 1, or 2 where a
//                                        second whole literal token fits in the same bits
//   ENTRY_SUB .. ENTRY_COPY    long literal: ENTRY_SUB | first sub-entry index << 8 | FAST_BITS
//   ENTRY_COPY .. ENTRY_SHORT  copy head: ENTRY_COPY | (head + extra) << 25
//                                         | (LengthBase + 2) << 16 | extra << 8 | head,
//                                         head = bits of flag and length code, extra =
//                                         the group's extra length bits
//   ENTRY_SHORT and above      short copy, a copy of a group without extra bits whose head
//                              and distance code both lie in the entry's bits:
//                              ENTRY_SHORT | 8 << 24 for length 2 | length << 16 | u << 8
//                              | bits of head and code
// Sub-entries (second table): byte << 8 | bits left after the first FAST_BITS.
// Distance entries: u << 8 | bits of the distance code.
inline constexpr uint32_t ENTRY_SUB = 1u << 30;
inline constexpr uint32_t ENTRY_COPY = 1u << 31;
inline constexpr uint32_t ENTRY_SHORT = ENTRY_COPY | ENTRY_SUB;
// In a short-copy entry, (entry >> 24) & SHORT_LENGTH_TWO_SHIFT is 8 for length 2, else 0.
inline constexpr uint32_t SHORT_LENGTH_TWO_SHIFT = 8;
// LengthBase + 2 + extra value of the end code: 262 + 2 + 255.
inline constexpr uint32_t END_LENGTH = 519;

constexpr std::size_t CountLongPrefixes() {
    std::array<bool, 1u << (FAST_BITS - 1)> seen{};
    std::size_t count = 0;
    for (unsigned s = 0; s < 256; ++s) {
        if (LiteralCodeLength[s] + 1u <= FAST_BITS) continue;
        const unsigned prefix = LiteralCode[s] & ((1u << (FAST_BITS - 1)) - 1);
        if (!seen[prefix]) {
            seen[prefix] = true;
            ++count;
        }
    }
    return count;
}

inline constexpr std::size_t LONG_PREFIXES = CountLongPrefixes();

struct FastTables {
    std::array<uint32_t, 1u << FAST_BITS> text{};
    std::array<uint32_t, 1u << FAST_BITS> binary{};
    std::array<uint16_t, LONG_PREFIXES << SUB_BITS> sub{};
    std::array<uint16_t, 256> distance{};
    bool complete = true;  // every entry set exactly once
};

constexpr FastTables BuildFastTables() {
    FastTables t;
    std::array<bool, 1u << FAST_BITS> text_set{}, binary_set{};
    std::array<bool, (LONG_PREFIXES << SUB_BITS)> sub_set{};
    std::array<bool, 256> distance_set{};
    auto put = [&t](auto& table, auto& set, unsigned x, uint32_t value) {
        if (set[x]) t.complete = false;
        set[x] = true;
        table[x] = static_cast<std::remove_reference_t<decltype(table[x])>>(value);
    };
    // Copy heads: flag 1, then the length code.
    for (unsigned i = 0; i < 16; ++i) {
        const unsigned n = 1 + LengthCodeLength[i];
        const uint32_t entry = ENTRY_COPY | (n + LengthExtraBits[i]) << 25 |
                               (LengthBase[i] + 2u) << 16 | uint32_t{LengthExtraBits[i]} << 8 | n;
        for (unsigned x = 1 | LengthCode[i] << 1; x < (1u << FAST_BITS); x += 1u << n) {
            put(t.text, text_set, x, entry);
            put(t.binary, binary_set, x, entry);
        }
    }
    // Binary literals: flag 0, then 8 plain bits.
    for (unsigned x = 0; x < (1u << FAST_BITS); x += 2)
        put(t.binary, binary_set, x, 1u << 24 | ((x >> 1) & 0xFF) << 8 | 9);
    // Text literals: flag 0, then the literal code; long ones through the second table.
    // Single literals first; pairs are made from them below.
    std::array<int, 1u << (FAST_BITS - 1)> sub_of_prefix{};
    for (int& v : sub_of_prefix) v = -1;
    unsigned next_sub = 0;
    for (unsigned s = 0; s < 256; ++s) {
        const unsigned n = 1 + LiteralCodeLength[s];
        const unsigned code = LiteralCode[s] << 1;
        if (n <= FAST_BITS) {
            for (unsigned x = code; x < (1u << FAST_BITS); x += 1u << n)
                put(t.text, text_set, x, 1u << 24 | s << 8 | n);
            continue;
        }
        const unsigned x = code & FAST_MASK;
        if (sub_of_prefix[x >> 1] < 0) {
            sub_of_prefix[x >> 1] = static_cast<int>(next_sub);
            put(t.text, text_set, x, ENTRY_SUB | next_sub << (8 + SUB_BITS) | FAST_BITS);
            ++next_sub;
        }
        const unsigned base = static_cast<unsigned>(sub_of_prefix[x >> 1]) << SUB_BITS;
        const unsigned rest = n - FAST_BITS;
        for (unsigned z = code >> FAST_BITS; z < (1u << SUB_BITS); z += 1u << rest)
            put(t.sub, sub_set, base + z, s << 8 | rest);
    }
    // Where the bits after a short literal hold a whole second literal token, one entry
    // gives both. The second is read from the single entry of those bits alone (upper bits
    // 0), which is right exactly when its token is no longer than the bits left.
    const std::array<uint32_t, 1u << FAST_BITS> single = t.text;
    for (unsigned x = 0; x < (1u << FAST_BITS); ++x) {
        const uint32_t first = single[x];
        if (first >= ENTRY_SUB) continue;
        const unsigned n1 = first & 0xFF;
        const uint32_t second = single[x >> n1];
        if (second >= ENTRY_SUB) continue;
        const unsigned n2 = second & 0xFF;
        if (n1 + n2 > FAST_BITS) continue;
        t.text[x] = 2u << 24 | (second & 0xFF00) << 8 | (first & 0xFF00) | (n1 + n2);
    }
    for (unsigned u = 0; u < 64; ++u)
        for (unsigned x = DistanceCode[u]; x < 256; x += 1u << DistanceCodeLength[u])
            put(t.distance, distance_set, x, u << 8 | DistanceCodeLength[u]);
    // Short copies: the distance code after a head without extra bits is read from the
    // distance entry of the bits left (upper bits 0), right exactly when the code is no
    // longer than those bits.
    for (unsigned x = 1; x < (1u << FAST_BITS); x += 2) {
        const uint32_t head = t.text[x];
        const unsigned n = head & 0xFF;
        if (((head >> 8) & 0xF) != 0) continue;
        const unsigned de = t.distance[(x >> n) & 0xFF];
        const unsigned code_bits = de & 0xFF;
        if (n + code_bits > FAST_BITS) continue;
        const uint32_t length = (head >> 16) & 0x1FF;
        const uint32_t entry = ENTRY_SHORT | (length == 2 ? SHORT_LENGTH_TWO_SHIFT << 24 : 0) |
                               length << 16 | (de & 0xFF00) | (n + code_bits);
        t.text[x] = entry;
        t.binary[x] = entry;
    }
    for (bool b : text_set) t.complete = t.complete && b;
    for (bool b : binary_set) t.complete = t.complete && b;
    for (bool b : sub_set) t.complete = t.complete && b;
    for (bool b : distance_set) t.complete = t.complete && b;
    return t;
}

inline constexpr FastTables kFastTables = BuildFastTables();
inline constexpr uint32_t LiteralCount(uint32_t entry) { return entry >> 24; }
static_assert(kFastTables.complete, "the fixed codes fill every fast-table entry exactly once");

}  // namespace brima::fast
