// SPDX-License-Identifier: MIT
// Private to the decompressor: whole-token decode tables for its fast path, derived at compile
// time from the fixed codes of code_tables.h.
//
// A token's next FAST_BITS stream bits, flag bit first, index a primary table of 16-bit
// entries, one table for each mode and dictionary-size byte. An entry holds only what the next
// token's look-up waits for, the number of bits the token takes, and the number of a token
// record that says everything else (kind, output length, where its low distance bits lie,
// distance base). So the chain from one token to the next is one look-up and one shift, and
// the record is read beside it. Every literal and every copy whose flag, length code, extra
// bits and distance code all lie in the FAST_BITS bits is a token record of the common kind,
// decoded without a branch between literals and copies. So is a long text literal: its code
// runs exactly one bit past the FAST_BITS bits, and that bit picks one of the two literals
// that share the rest, as a one-bit field. The rest (copies whose codes run past the FAST_BITS
// bits) are special records with a branch of their own. Records are shared by both modes
// (literals and copies get the same numbers) and depend on the dictionary-size byte only
// through the distances.
//
// In text mode the one-thread decoder reads a primary table of its own (PRIMARY_PAIRS): the
// text table with two literals in one entry wherever both flags and codes lie in the
// FAST_BITS bits. The entry leads to a literal-pair record for the first literal and the
// second's code length, whose field is the second literal's flag (always 0) and code, so its
// value is the place in the byte ramp of the two bytes. Every other table and decoder sees
// one literal an entry.
//
// FAST_BITS is 13: a 14-bit table puts more copies on the common path, but its 32 KiB share
// the first-level data cache with the window, and binary streams, whose literals spread over
// the whole table, decode slower. A second-level table for the long distance codes would cost
// the common path more on the other tokens than it saves: measured, see bench/LOG.md.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "brima/engine/brima_engine.h"
#include "brima/engine/common/code_tables.h"

namespace brima::fast {

inline constexpr unsigned FAST_BITS = 13;
inline constexpr uint32_t FAST_MASK = (1u << FAST_BITS) - 1;
// Longest literal token: flag bit and a 13-bit code, one bit past the entry's bits.
inline constexpr unsigned LONG_LITERAL_BITS = 14;
static_assert(LONG_LITERAL_BITS == FAST_BITS + 1);
// Longest token: flag, 7-bit length code, 8 extra bits, 8-bit distance code, 6 low bits.
inline constexpr unsigned LONGEST_TOKEN_BITS = 30;
// Longest token of the common kind: its entry's bits and up to 6 low distance bits.
inline constexpr unsigned LONGEST_COMMON_BITS = FAST_BITS + 6;

// Primary entry of a common token: bits 0-5 the bits it takes, bits 6-15 its record. The bits
// taken lie where a 64-bit shift reads its count, so the shift of a token's bits takes the
// entry as it is, with no step between the load and the shift. The entry of a special token
// is SPECIAL_ENTRY_BASE plus its number among the special records, which follow all others:
// one comparison tells the two apart, and no common record reaches that far.
inline constexpr unsigned TAKEN_BITS = 6;
inline constexpr uint32_t TAKEN_MASK = (1u << TAKEN_BITS) - 1;
inline constexpr uint32_t SPECIAL_ENTRY_BASE = 0xFF00;
inline constexpr uint32_t RECORDS = 2048;  // the record table; numbers in use are fewer
static_assert(LONGEST_COMMON_BITS <= TAKEN_MASK);

constexpr bool IsSpecialEntry(uint32_t entry) { return entry >= SPECIAL_ENTRY_BASE; }
// The record of a common token's entry.
constexpr uint32_t EntryRecord(uint32_t entry) { return entry >> TAKEN_BITS; }

// Token record: what a primary entry's token is. Every token is read the same way: the
// record stands for its first `decoded_bits` stream bits (from its flag on); a plain field
// follows them, `field_mask` wide, and its value is added to `base`. What that sum is
// depends on the kind:
//   KIND_LITERAL        the literal's place in the byte ramp, which its block copy reads as a
//                       copy reads the window: the byte itself (the field is empty), or for
//                       a long text literal the place of its pair of literals beyond the
//                       256 byte values, the field the code's last bit
//   KIND_LITERAL_PAIR   the place in the byte ramp of two literals: the first is the
//                       record's, the field the second's flag bit (0) and code, so places
//                       step by two and each pair of places holds the two bytes
//   KIND_COPY           the distance; the field is the low distance bits
//   KIND_COPY_HEAD      the copy length; the field is the extra length bits, and the distance
//                       is read after it
//   KIND_COPY_DISTANCE  unused (no field): the copy's length is `length` and its distance
//                       code runs past the entry's bits, so it is read after decoded_bits
// `length` is the output a token of the common kinds (literal, copy) and KIND_COPY_DISTANCE
// give, 0 otherwise. `limit` is, for the common kinds, the distance below which the block copy
// of BLOCK_COPY bytes does not give a copy's bytes: its length up to 16 (a distance of at
// least 16, or of at least the length, is safe), or LIMIT_ALWAYS for a copy longer than
// BLOCK_COPY; 0 for literals.
struct TokenRecord {
    uint8_t decoded_bits;
    uint8_t length;
    uint8_t kind;
    uint8_t field_mask;
    uint16_t base;
    uint16_t limit;
};
static_assert(sizeof(TokenRecord) == 8);

inline constexpr uint8_t KIND_LITERAL = 0;
inline constexpr uint8_t KIND_COPY = 1;
inline constexpr uint8_t KIND_LITERAL_PAIR = 2;
inline constexpr uint8_t KIND_SPECIAL = 0x80;
inline constexpr uint8_t KIND_COPY_DISTANCE = KIND_SPECIAL + 1;
inline constexpr uint8_t KIND_COPY_HEAD = KIND_SPECIAL + 2;
inline constexpr uint8_t KIND_UNUSED = 0xFF;  // a number no entry leads to
inline constexpr uint32_t BLOCK_COPY = 32;
inline constexpr uint16_t LIMIT_ALWAYS = 4097;  // above every distance

constexpr unsigned LowBits(uint32_t length, unsigned dict_bits) {
    return length == 2 ? 2 : dict_bits;
}

// The longest copy whose flag, length code and extra bits all lie in the entry's bits.
constexpr uint32_t LongestHeadLength() {
    uint32_t longest = 0;
    for (unsigned i = 0; i < 16; ++i)
        if (1u + LengthCodeLength[i] + LengthExtraBits[i] <= FAST_BITS)
            longest = LengthBase[i] + 2u + (1u << LengthExtraBits[i]) - 1;
    return longest;
}
inline constexpr uint32_t LONGEST_HEAD_LENGTH = LongestHeadLength();

// A pair of literals whose codes are first_length and second_length long fits an entry: two
// flag bits and both codes.
constexpr bool PairFits(unsigned first_length, unsigned second_length) {
    return 2 + first_length + second_length <= FAST_BITS;
}
inline constexpr unsigned CODE_LENGTHS = 16;  // literal code lengths are below this

// The numbering of records, the same for both modes and every dictionary: literals by byte,
// then the long literals by the code's bits in the entry, then the literal pairs by first
// literal and second code length, then every (length, u) of a copy
// that can be whole in the entry's bits, and last the copy specials. Literals come first so
// one comparison with first_copy tells a literal from a copy; the specials come last so the
// common records' numbers stay within an entry's record bits.
struct Numbering {
    // by (length - 2) * 64 + u, and by length - 2, for lengths up to LONGEST_HEAD_LENGTH
    std::array<int16_t, (LONGEST_HEAD_LENGTH - 1) * 64> copy{};
    std::array<int16_t, LONGEST_HEAD_LENGTH - 1> copy_distance{};
    std::array<int16_t, 16> copy_head{};                        // by group
    std::array<int16_t, 1u << (FAST_BITS - 1)> long_literal{};  // by the code's first bits
    // by first literal * CODE_LENGTHS + second code length, and the byte-ramp place of each
    std::array<int16_t, 256 * CODE_LENGTHS> literal_pair{};
    std::array<uint16_t, 256 * CODE_LENGTHS> pair_place{};
    unsigned pair_ramp_bytes = 0;  // the pairs' places in the byte ramp
    unsigned first_long_literal = 0;
    unsigned first_copy = 0;
    unsigned first_special = 0;
    unsigned count = 0;
};

constexpr Numbering BuildNumbering() {
    Numbering n;
    for (auto& v : n.copy) v = -1;
    for (auto& v : n.copy_distance) v = -1;
    for (auto& v : n.copy_head) v = -1;
    for (auto& v : n.long_literal) v = -1;
    for (auto& v : n.literal_pair) v = -1;
    n.count = 256;
    n.first_long_literal = n.count;
    for (unsigned s = 0; s < 256; ++s) {
        if (1u + LiteralCodeLength[s] <= FAST_BITS) continue;
        const unsigned prefix = LiteralCode[s] & ((1u << (FAST_BITS - 1)) - 1);
        if (n.long_literal[prefix] < 0) n.long_literal[prefix] = static_cast<int16_t>(n.count++);
    }
    const unsigned long_prefixes = n.count - n.first_long_literal;
    std::array<bool, CODE_LENGTHS> length_used{};
    for (unsigned s = 0; s < 256; ++s) length_used[LiteralCodeLength[s]] = true;
    for (unsigned a = 0; a < 256; ++a)
        for (unsigned l2 = 1; l2 < CODE_LENGTHS; ++l2) {
            if (!length_used[l2] || !PairFits(LiteralCodeLength[a], l2)) continue;
            n.literal_pair[a * CODE_LENGTHS + l2] = static_cast<int16_t>(n.count++);
            n.pair_place[a * CODE_LENGTHS + l2] =
                static_cast<uint16_t>(256 + 2 * long_prefixes + n.pair_ramp_bytes);
            n.pair_ramp_bytes += 2u << l2;  // a flag bit and l2 code bits
        }
    n.first_copy = n.count;
    // The common copies, then the special records (copy heads, copy distances).
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) n.first_special = n.count;
        for (unsigned i = 0; i < 16; ++i) {
            const unsigned head = 1 + LengthCodeLength[i];
            const unsigned extra = LengthExtraBits[i];
            if (head + extra > FAST_BITS) {
                if (pass == 1) n.copy_head[i] = static_cast<int16_t>(n.count++);
                continue;
            }
            for (unsigned e = 0; e < (1u << extra); ++e) {
                const uint32_t length = LengthBase[i] + 2u + e;
                bool all_fit = true;
                for (unsigned u = 0; u < 64; ++u) {
                    if (head + extra + DistanceCodeLength[u] > FAST_BITS)
                        all_fit = false;
                    else if (pass == 0)
                        n.copy[(length - 2) * 64 + u] = static_cast<int16_t>(n.count++);
                }
                if (!all_fit && pass == 1)
                    n.copy_distance[length - 2] = static_cast<int16_t>(n.count++);
            }
        }
    }
    return n;
}

inline constexpr Numbering NUMBERING = BuildNumbering();
static_assert(NUMBERING.count <= RECORDS, "every record has a number");
static_assert(NUMBERING.first_special <= (SPECIAL_ENTRY_BASE >> TAKEN_BITS) &&
                  NUMBERING.count - NUMBERING.first_special <= 0x10000 - SPECIAL_ENTRY_BASE,
              "every entry's record number fits its field");
inline constexpr uint32_t FIRST_COPY_RECORD = NUMBERING.first_copy;
inline constexpr uint32_t FIRST_SPECIAL_RECORD = NUMBERING.first_special;

// The record of a special token's entry.
constexpr uint32_t SpecialRecord(uint32_t entry) {
    return FIRST_SPECIAL_RECORD + (entry - SPECIAL_ENTRY_BASE);
}

// A record number below FIRST_COPY_RECORD is a literal's.
constexpr bool IsLiteralRecord(uint32_t record) { return record < FIRST_COPY_RECORD; }

// The pair of a long literal prefix: its number among the long-literal records.
constexpr unsigned PairRow(unsigned prefix) {
    return static_cast<unsigned>(NUMBERING.long_literal[prefix]) - NUMBERING.first_long_literal;
}

constexpr std::size_t CountLongPrefixes() {
    std::size_t count = 0;
    for (int16_t v : NUMBERING.long_literal) count += v >= 0 ? 1 : 0;
    return count;
}
inline constexpr std::size_t LONG_PREFIXES = CountLongPrefixes();

using PrimaryTable = std::array<uint16_t, 1u << FAST_BITS>;
using RecordTable = std::array<TokenRecord, RECORDS>;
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
    constexpr void Put(unsigned x, typename Table::value_type value) {
        if (set[x]) out.complete = false;
        set[x] = true;
        out.table[x] = value;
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
            f.Put(x, static_cast<uint16_t>(u << 8 | DistanceCodeLength[u]));
    f.Finish();
    return t;
}

inline constexpr Checked<DistanceTable> DISTANCE_CHECKED = BuildDistanceTable();
static_assert(DISTANCE_CHECKED.complete);
inline constexpr const DistanceTable& DISTANCE = DISTANCE_CHECKED.table;

// The records of one dictionary-size byte; every number in use gets exactly one record.
constexpr Checked<RecordTable> BuildRecords(unsigned dict_bits) {
    Checked<RecordTable> t;
    Filler<RecordTable> f{t};
    const Numbering& n = NUMBERING;
    for (unsigned b = 0; b < 256; ++b)
        f.Put(b, {0, 1, KIND_LITERAL, 0, static_cast<uint16_t>(b), 0});
    for (unsigned i = 0; i < 16; ++i) {
        const unsigned head = 1 + LengthCodeLength[i];
        const unsigned extra = LengthExtraBits[i];
        if (n.copy_head[i] >= 0) {
            f.Put(static_cast<unsigned>(n.copy_head[i]),
                  {static_cast<uint8_t>(head), 0, KIND_COPY_HEAD,
                   static_cast<uint8_t>((1u << extra) - 1),
                   static_cast<uint16_t>(LengthBase[i] + 2u), 0});
            continue;
        }
        for (unsigned e = 0; e < (1u << extra); ++e) {
            const uint32_t length = LengthBase[i] + 2u + e;
            const unsigned low = LowBits(length, dict_bits);
            const uint16_t limit = length > BLOCK_COPY
                                       ? LIMIT_ALWAYS
                                       : static_cast<uint16_t>(length < 16 ? length : 16);
            for (unsigned u = 0; u < 64; ++u) {
                const int16_t id = n.copy[(length - 2) * 64 + u];
                if (id < 0) continue;
                f.Put(
                    static_cast<unsigned>(id),
                    {static_cast<uint8_t>(head + extra + DistanceCodeLength[u]),
                     static_cast<uint8_t>(length), KIND_COPY, static_cast<uint8_t>((1u << low) - 1),
                     static_cast<uint16_t>((u << low) + 1), limit});
            }
            if (n.copy_distance[length - 2] >= 0)
                f.Put(static_cast<unsigned>(n.copy_distance[length - 2]),
                      {static_cast<uint8_t>(head + extra), static_cast<uint8_t>(length),
                       KIND_COPY_DISTANCE, 0, 0, 0});
        }
    }
    for (unsigned p = 0; p < n.long_literal.size(); ++p)
        if (n.long_literal[p] >= 0)
            f.Put(static_cast<unsigned>(n.long_literal[p]),
                  {FAST_BITS, 1, KIND_LITERAL, 1, static_cast<uint16_t>(256 + 2 * PairRow(p)), 0});
    for (unsigned a = 0; a < 256; ++a)
        for (unsigned l2 = 0; l2 < CODE_LENGTHS; ++l2) {
            const int16_t id = n.literal_pair[a * CODE_LENGTHS + l2];
            if (id >= 0)
                f.Put(
                    static_cast<unsigned>(id),
                    {static_cast<uint8_t>(1 + LiteralCodeLength[a]), 2, KIND_LITERAL_PAIR,
                     static_cast<uint8_t>((2u << l2) - 1), n.pair_place[a * CODE_LENGTHS + l2], 0});
        }
    for (unsigned id = n.count; id < RECORDS; ++id) f.Put(id, {0, 0, KIND_UNUSED, 0, 0, 0});
    f.Finish();
    return t;
}

template <unsigned DictBits>
inline constexpr Checked<RecordTable> RECORDS_BUILT = BuildRecords(DictBits);
static_assert(RECORDS_BUILT<4>.complete && RECORDS_BUILT<5>.complete && RECORDS_BUILT<6>.complete,
              "every record number has one record");

// Records by dictionary-size byte - 4.
inline constexpr const RecordTable* RECORD_TABLES[3] = {
    &RECORDS_BUILT<4>.table, &RECORDS_BUILT<5>.table, &RECORDS_BUILT<6>.table};

constexpr uint16_t Entry(unsigned bits, unsigned record) {
    return static_cast<uint16_t>(bits == 0 ? SPECIAL_ENTRY_BASE + (record - FIRST_SPECIAL_RECORD)
                                           : record << TAKEN_BITS | bits);
}

// The primary table of one mode (MODE_BINARY 0, MODE_TEXT 1) and dictionary-size byte.
constexpr Checked<PrimaryTable> BuildPrimaryTable(unsigned mode, unsigned dict_bits) {
    Checked<PrimaryTable> t;
    Filler<PrimaryTable> f{t};
    const Numbering& n = NUMBERING;
    constexpr unsigned SIZE = 1u << FAST_BITS;
    for (unsigned i = 0; i < 16; ++i) {
        const unsigned head = 1 + LengthCodeLength[i];
        const unsigned extra = LengthExtraBits[i];
        const unsigned prefix = 1 | LengthCode[i] << 1;
        if (n.copy_head[i] >= 0) {
            for (unsigned x = prefix; x < SIZE; x += 1u << head)
                f.Put(x, Entry(0, static_cast<unsigned>(n.copy_head[i])));
            continue;
        }
        for (unsigned e = 0; e < (1u << extra); ++e) {
            const uint32_t length = LengthBase[i] + 2u + e;
            const unsigned low = LowBits(length, dict_bits);
            const unsigned taken = head + extra;
            // The distance code follows in the bits left; where it runs past them, the entry
            // leads to the copy's distance record.
            for (unsigned rest = 0; rest < (SIZE >> taken); ++rest) {
                const unsigned x = prefix | e << head | rest << taken;
                const unsigned de = DISTANCE[rest & 0xFF];
                const unsigned u = de >> 8;
                const unsigned code_bits = de & 0xFF;
                if (taken + code_bits <= FAST_BITS)
                    f.Put(x, Entry(taken + code_bits + low,
                                   static_cast<unsigned>(n.copy[(length - 2) * 64 + u])));
                else
                    f.Put(x, Entry(0, static_cast<unsigned>(n.copy_distance[length - 2])));
            }
        }
    }
    if (mode == MODE_BINARY) {
        // Literals: flag 0, then 8 plain bits.
        for (unsigned x = 0; x < SIZE; x += 2) f.Put(x, Entry(9, (x >> 1) & 0xFF));
    } else {
        // Literals: flag 0, then the literal code; a long one through its pair's record.
        for (unsigned s = 0; s < 256; ++s) {
            const unsigned bits = 1 + LiteralCodeLength[s];
            const unsigned code = LiteralCode[s] << 1;
            if (bits <= FAST_BITS) {
                for (unsigned x = code; x < SIZE; x += 1u << bits) f.Put(x, Entry(bits, s));
                continue;
            }
            const unsigned x = code & FAST_MASK;
            if (!f.set[x])
                f.Put(x, Entry(LONG_LITERAL_BITS, static_cast<unsigned>(n.long_literal[x >> 1])));
        }
    }
    f.Finish();
    return t;
}

template <unsigned Mode, unsigned DictBits>
inline constexpr Checked<PrimaryTable> BUILT = BuildPrimaryTable(Mode, DictBits);

template <unsigned Mode, unsigned DictBits>
constexpr bool CheckBuilt() {
    return BUILT<Mode, DictBits>.complete;
}
static_assert(CheckBuilt<0, 4>() && CheckBuilt<0, 5>() && CheckBuilt<0, 6>() &&
                  CheckBuilt<1, 4>() && CheckBuilt<1, 5>() && CheckBuilt<1, 6>(),
              "the fixed codes fill every fast-table entry exactly once");

// Every entry leads to a record in use; an entry gives bits exactly when its record is of a
// common kind, and then as many as the record's token takes: its bits before the field and
// the field's bits. Literals have the records below FIRST_COPY_RECORD, and only they.
template <unsigned Mode, unsigned DictBits>
constexpr bool EntriesAgreeWithRecords() {
    const RecordTable& records = RECORDS_BUILT<DictBits>.table;
    for (uint16_t e : BUILT<Mode, DictBits>.table) {
        const unsigned bits = IsSpecialEntry(e) ? 0 : e & TAKEN_MASK;
        const unsigned id = IsSpecialEntry(e) ? SpecialRecord(e) : EntryRecord(e);
        const TokenRecord& t = records[id];
        if (id >= NUMBERING.count || t.kind == KIND_UNUSED) return false;
        if ((bits == 0) != (t.kind >= KIND_SPECIAL)) return false;
        if (IsLiteralRecord(id) != (t.kind == KIND_LITERAL || t.kind == KIND_LITERAL_PAIR))
            return false;
        if (bits == 0) continue;
        unsigned low = 0;
        for (unsigned m = t.field_mask; m != 0; m >>= 1) ++low;
        // A literal of up to FAST_BITS bits is its entry's bits: its record stands for none.
        const unsigned token = t.kind == KIND_LITERAL && low == 0 ? bits : t.decoded_bits + low;
        if (token != bits || bits > LONGEST_COMMON_BITS) return false;
    }
    return true;
}
// One table a check, each within the compilers' budget for one constant evaluation.
static_assert(EntriesAgreeWithRecords<0, 4>());
static_assert(EntriesAgreeWithRecords<0, 5>());
static_assert(EntriesAgreeWithRecords<0, 6>());
static_assert(EntriesAgreeWithRecords<1, 4>());
static_assert(EntriesAgreeWithRecords<1, 5>());
static_assert(EntriesAgreeWithRecords<1, 6>());

// Primary tables by mode and dictionary-size byte - 4.
inline constexpr const PrimaryTable* PRIMARY[2][3] = {
    {&BUILT<0, 4>.table, &BUILT<0, 5>.table, &BUILT<0, 6>.table},
    {&BUILT<1, 4>.table, &BUILT<1, 5>.table, &BUILT<1, 6>.table}};

// A literal's block copy reads its bytes from here: place b holds the byte b; then, for each
// long-literal prefix, the pair of literals whose codes end in a 0 bit and in a 1 bit; then,
// for each literal-pair record, at each even place (twice a code of the second's length) its
// first literal and the literal of that code (0 where there is none); the BLOCK_COPY - 1
// places after them are there for the rest of the block.
using ByteRamp =
    std::array<uint8_t, 256 + 2 * LONG_PREFIXES + NUMBERING.pair_ramp_bytes + BLOCK_COPY>;
constexpr Checked<ByteRamp> BuildByteRamp() {
    Checked<ByteRamp> t;
    Filler<ByteRamp> f{t};
    for (unsigned b = 0; b < 256; ++b) f.Put(b, static_cast<uint8_t>(b));
    for (unsigned s = 0; s < 256; ++s) {
        if (1u + LiteralCodeLength[s] <= FAST_BITS) continue;
        // Every code that runs past the entry's bits runs exactly one bit past them.
        if (1u + LiteralCodeLength[s] != LONG_LITERAL_BITS) t.complete = false;
        const unsigned prefix = LiteralCode[s] & ((1u << (FAST_BITS - 1)) - 1);
        f.Put(256 + 2 * PairRow(prefix) + (LiteralCode[s] >> (FAST_BITS - 1)),
              static_cast<uint8_t>(s));
    }
    // The literal of each code a second literal of a pair can have, by its length and code.
    constexpr unsigned LONGEST_SECOND = FAST_BITS - 2 - 1;  // every literal code has a bit
    std::array<uint8_t, (LONGEST_SECOND + 1) << LONGEST_SECOND> second_of{};
    for (unsigned b = 0; b < 256; ++b)
        if (LiteralCodeLength[b] <= LONGEST_SECOND)
            second_of[LiteralCodeLength[b] << LONGEST_SECOND | LiteralCode[b]] =
                static_cast<uint8_t>(b);
    for (unsigned a = 0; a < 256; ++a)
        for (unsigned l2 = 0; l2 <= LONGEST_SECOND; ++l2) {
            if (NUMBERING.literal_pair[a * CODE_LENGTHS + l2] < 0) continue;
            const unsigned place = NUMBERING.pair_place[a * CODE_LENGTHS + l2];
            for (unsigned c = 0; c < (1u << l2); ++c) {
                f.Put(place + 2 * c, static_cast<uint8_t>(a));
                f.Put(place + 2 * c + 1, second_of[l2 << LONGEST_SECOND | c]);
            }
        }
    for (unsigned k = 256 + 2 * LONG_PREFIXES + NUMBERING.pair_ramp_bytes; k < t.table.size(); ++k)
        f.Put(k, 0);
    f.Finish();
    return t;
}
inline constexpr Checked<ByteRamp> BYTE_RAMP_BUILT = BuildByteRamp();
static_assert(BYTE_RAMP_BUILT.complete, "every long literal has its place in a pair");
inline constexpr const ByteRamp& BYTE_RAMP = BYTE_RAMP_BUILT.table;

// The text table with a literal-pair entry wherever a literal whose code lies in the entry's
// bits is followed by another whose flag and code lie in them too.
template <unsigned DictBits>
constexpr PrimaryTable BuildPrimaryPairs() {
    PrimaryTable t = BUILT<MODE_TEXT, DictBits>.table;
    for (unsigned a = 0; a < 256; ++a) {
        const unsigned first = 1 + LiteralCodeLength[a];
        for (unsigned b = 0; b < 256; ++b) {
            if (!PairFits(LiteralCodeLength[a], LiteralCodeLength[b])) continue;
            const unsigned bits = first + 1 + LiteralCodeLength[b];
            const unsigned prefix = LiteralCode[a] << 1 | LiteralCode[b] << (first + 1);
            const unsigned id = static_cast<unsigned>(
                NUMBERING.literal_pair[a * CODE_LENGTHS + LiteralCodeLength[b]]);
            for (unsigned x = prefix; x < (1u << FAST_BITS); x += 1u << bits)
                t[x] = Entry(bits, id);
        }
    }
    return t;
}
template <unsigned DictBits>
inline constexpr PrimaryTable PAIRS_BUILT = BuildPrimaryPairs<DictBits>();

// Each entry of a pair table is its text table's, or gives what that table decodes from the
// same bits in two look-ups: two literals, taking the bits of both.
template <unsigned DictBits>
constexpr bool PairsAgreeWithText() {
    const PrimaryTable& text = BUILT<MODE_TEXT, DictBits>.table;
    const RecordTable& records = RECORDS_BUILT<DictBits>.table;
    unsigned pairs = 0;
    for (unsigned x = 0; x < (1u << FAST_BITS); ++x) {
        const uint16_t e = PAIRS_BUILT<DictBits>[x];
        if (e == text[x]) continue;
        ++pairs;
        const uint16_t first = text[x];
        if (IsSpecialEntry(e) || IsSpecialEntry(first) || EntryRecord(first) >= 256) return false;
        const unsigned first_bits = first & TAKEN_MASK;
        const unsigned rest = x >> first_bits;
        const uint16_t second = text[rest];  // its bits above the entry's read as zero
        if (IsSpecialEntry(second) || EntryRecord(second) >= 256) return false;
        const TokenRecord& t = records[EntryRecord(e)];
        if (t.kind != KIND_LITERAL_PAIR || t.length != 2 || t.decoded_bits != first_bits ||
            (e & TAKEN_MASK) != first_bits + (second & TAKEN_MASK) || (e & TAKEN_MASK) > FAST_BITS)
            return false;
        const unsigned value = t.base + (rest & t.field_mask);
        if (BYTE_RAMP[value] != EntryRecord(first) || BYTE_RAMP[value + 1] != EntryRecord(second))
            return false;
    }
    return pairs > 0;
}
static_assert(PairsAgreeWithText<4>());
static_assert(PairsAgreeWithText<5>());
static_assert(PairsAgreeWithText<6>());

// Text-mode primary tables with literal pairs, by dictionary-size byte - 4.
inline constexpr const PrimaryTable* PRIMARY_PAIRS[3] = {&PAIRS_BUILT<4>, &PAIRS_BUILT<5>,
                                                         &PAIRS_BUILT<6>};

}  // namespace brima::fast
