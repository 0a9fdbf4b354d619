// Private to the decompressor: whole-token decode tables for its fast path, derived at compile
// time from the fixed codes of code_tables.h, one primary table for each mode and
// dictionary-size byte.
//
// A primary entry is looked up with the next FAST_BITS stream bits, the token's flag bit
// first. Most tokens (literals and short copies) are resolved by that one look-up, with every
// field the decoder needs precomputed so that it decodes them without a branch between the
// two; copies with extra length bits or long distance codes take a second look-up for the
// distance code, and text literals whose flag and code are longer than FAST_BITS take one in a
// small second table.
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
// Longest token: flag, 7-bit length code, 8 extra bits, 8-bit distance code, 6 low bits.
inline constexpr unsigned LONGEST_TOKEN_BITS = 30;
// Longest simple token: its entry's bits and up to 6 low distance bits.
inline constexpr unsigned LONGEST_SIMPLE_BITS = FAST_BITS + 6;

// Simple entry: a whole literal or a whole short copy (a copy of a length group without extra
// bits whose head and distance code both lie in the entry's bits).
//   bits 0-4    bits the token takes in all
//   bits 5-8    bits before its low distance bits
//   bits 9-14   mask of its low distance bits (0 for a literal)
//   bits 15-26  distance less the low bits' value: (u << low bits) + 1 for a copy; for a
//               literal its byte + 8, a harmless distance of 8 to 263
//   bit 27      set for a literal
//   bits 28-31  bytes of output: 1 for a literal, the length (2 to 9) for a copy
// Special entry (bits 28-31 clear):
//   bit 27 set  long literal (a text code of 12 or 13 bits): the next SUB_BITS bits after
//               the first FAST_BITS pick sub[bits 8-23 + those bits], an entry of byte << 8
//               | bits left
//   bit 27 clear copy head: bits 0-3 head (flag and length code), bits 4-7 extra length
//               bits, bits 8-12 head + extra, bits 16-24 LengthBase + 2; the distance code
//               follows through `distance` (entries u << 8 | bits of the code)
inline constexpr uint32_t SIMPLE_LITERAL = 1u << 27;
inline constexpr uint32_t SPECIAL_SUB = 1u << 27;
inline constexpr uint32_t FIRST_SIMPLE = 1u << 28;  // entries below this are special
inline constexpr uint32_t LITERAL_DISTANCE_BIAS = 8;
// LengthBase + 2 + extra value of the end code: 262 + 2 + 255.
inline constexpr uint32_t END_LENGTH = 519;

constexpr uint32_t SimpleCopyEntry(unsigned n, unsigned low, unsigned u, uint32_t length) {
    return (n + low) | n << 5 | ((1u << low) - 1) << 9 | ((u << low) + 1) << 15 | length << 28;
}

constexpr uint32_t SimpleLiteralEntry(unsigned n, unsigned byte) {
    return n | n << 5 | (byte + LITERAL_DISTANCE_BIAS) << 15 | SIMPLE_LITERAL | 1u << 28;
}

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

using PrimaryTable = std::array<uint32_t, 1u << FAST_BITS>;
using SubTable = std::array<uint16_t, LONG_PREFIXES << SUB_BITS>;
using DistanceTable = std::array<uint16_t, 256>;

// Each entry set exactly once, the property the fixed codes give complete prefix codes.
template <typename Table>
struct Checked {
    Table table{};
    bool complete = true;
};

template <typename Table>
struct Filler {
    Checked<Table>& out;
    std::array<bool, std::tuple_size_v<Table>> set{};
    constexpr void Put(unsigned x, uint32_t value) {
        if (set[x]) out.complete = false;
        set[x] = true;
        out.table[x] = static_cast<typename Table::value_type>(value);
    }
    constexpr void Finish() {
        for (bool b : set) out.complete = out.complete && b;
    }
};

constexpr Checked<DistanceTable> BuildDistanceTable() {
    Checked<DistanceTable> t;
    Filler<DistanceTable> f{t};
    for (unsigned u = 0; u < 64; ++u)
        for (unsigned x = DistanceCode[u]; x < 256; x += 1u << DistanceCodeLength[u])
            f.Put(x, u << 8 | DistanceCodeLength[u]);
    f.Finish();
    return t;
}

inline constexpr Checked<DistanceTable> kDistanceChecked = BuildDistanceTable();
static_assert(kDistanceChecked.complete);
inline constexpr const DistanceTable& kDistance = kDistanceChecked.table;

// The primary table of one mode (MODE_BINARY 0, MODE_TEXT 1) and dictionary-size byte; the
// long literals' second table comes out of the same walk over the text codes.
struct PrimaryAndSub {
    Checked<PrimaryTable> primary;
    Checked<SubTable> sub;
};

constexpr PrimaryAndSub BuildPrimaryTable(unsigned mode, unsigned dict_bits) {
    PrimaryAndSub t;
    Filler<PrimaryTable> f{t.primary};
    Filler<SubTable> fs{t.sub};
    // Copies: flag 1, then the length code. Where the group has no extra bits and the
    // distance code also lies in the entry's bits, the entry is a whole short copy; the code
    // is read from the distance entry of the bits left (upper bits 0), which is right exactly
    // when the code is no longer than those bits.
    for (unsigned i = 0; i < 16; ++i) {
        const unsigned head = 1 + LengthCodeLength[i];
        const unsigned extra = LengthExtraBits[i];
        const uint32_t length = LengthBase[i] + 2u;
        for (unsigned x = 1 | LengthCode[i] << 1; x < (1u << FAST_BITS); x += 1u << head) {
            const unsigned de = kDistance[(x >> head) & 0xFF];
            const unsigned code_bits = de & 0xFF;
            if (extra == 0 && head + code_bits <= FAST_BITS)
                f.Put(x, SimpleCopyEntry(head + code_bits, length == 2 ? 2 : dict_bits, de >> 8,
                                         length));
            else
                f.Put(x, length << 16 | (head + extra) << 8 | extra << 4 | head);
        }
    }
    if (mode == MODE_BINARY) {
        // Literals: flag 0, then 8 plain bits.
        for (unsigned x = 0; x < (1u << FAST_BITS); x += 2)
            f.Put(x, SimpleLiteralEntry(9, (x >> 1) & 0xFF));
        fs.set.fill(true);
    } else {
        // Literals: flag 0, then the literal code; long ones through the second table.
        std::array<int, 1u << (FAST_BITS - 1)> sub_of_prefix{};
        for (int& v : sub_of_prefix) v = -1;
        unsigned next_sub = 0;
        for (unsigned s = 0; s < 256; ++s) {
            const unsigned n = 1 + LiteralCodeLength[s];
            const unsigned code = LiteralCode[s] << 1;
            if (n <= FAST_BITS) {
                for (unsigned x = code; x < (1u << FAST_BITS); x += 1u << n)
                    f.Put(x, SimpleLiteralEntry(n, s));
                continue;
            }
            const unsigned x = code & FAST_MASK;
            if (sub_of_prefix[x >> 1] < 0) {
                sub_of_prefix[x >> 1] = static_cast<int>(next_sub);
                f.Put(x, SPECIAL_SUB | next_sub << (8 + SUB_BITS));
                ++next_sub;
            }
            const unsigned base = static_cast<unsigned>(sub_of_prefix[x >> 1]) << SUB_BITS;
            const unsigned rest = n - FAST_BITS;
            for (unsigned z = code >> FAST_BITS; z < (1u << SUB_BITS); z += 1u << rest)
                fs.Put(base + z, s << 8 | rest);
        }
    }
    f.Finish();
    fs.Finish();
    return t;
}

template <unsigned Mode, unsigned DictBits>
inline constexpr PrimaryAndSub kBuilt = BuildPrimaryTable(Mode, DictBits);

template <unsigned Mode, unsigned DictBits>
constexpr bool CheckBuilt() {
    return kBuilt<Mode, DictBits>.primary.complete && kBuilt<Mode, DictBits>.sub.complete;
}
static_assert(CheckBuilt<0, 4>() && CheckBuilt<0, 5>() && CheckBuilt<0, 6>() &&
                  CheckBuilt<1, 4>() && CheckBuilt<1, 5>() && CheckBuilt<1, 6>(),
              "the fixed codes fill every fast-table entry exactly once");

// Primary tables by mode and dictionary-size byte - 4; the second table of long literals.
inline constexpr const PrimaryTable* kPrimary[2][3] = {
    {&kBuilt<0, 4>.primary.table, &kBuilt<0, 5>.primary.table, &kBuilt<0, 6>.primary.table},
    {&kBuilt<1, 4>.primary.table, &kBuilt<1, 5>.primary.table, &kBuilt<1, 6>.primary.table}};
inline constexpr const SubTable& kSub = kBuilt<1, 6>.sub.table;

}  // namespace brima::fast
