// The compressor's symbol code table: for each of the 774 symbols (0..255 a literal byte,
// 256 + (L - 2) a copy of length L, 773 the end code) the whole bit sequence a token begins
// with, flag bit included, as one value (bit 0 sent first) and its bit count.
//
// Sending a literal, or a copy length with its flag and extra bits, is then one lookup and one
// PutBits. The tables are fixed, so they are derived here at compile time from the format's
// code tables and checked; CompressStream copies the one for the call's mode into the work
// area at the start of every call.
#pragma once

#include <array>
#include <cstdint>

#include "brima/engine/brima_engine.h"
#include "brima/engine/code_tables.h"

namespace brima {

inline constexpr uint32_t COMPRESS_FIRST_COPY_SYMBOL = 256;  // copy of length 2
inline constexpr uint32_t COMPRESS_END_SYMBOL = SYMBOL_END;  // 773
inline constexpr uint32_t COMPRESS_MIN_COPY = 2;

struct SymbolCodeTable {
    std::array<uint8_t, COMPRESS_SYMBOLS> lengths{};
    std::array<uint16_t, COMPRESS_SYMBOLS> codes{};
};

// Literals: flag bit 0, then the byte's 8 plain bits (binary) or its literal code (text).
// Copy lengths: for every length group in turn and every extra value within it, flag bit 1,
// the group's length code and the extra value.
constexpr SymbolCodeTable BuildSymbolCodeTable(uint32_t mode) {
    SymbolCodeTable t;
    for (uint32_t b = 0; b < 256; ++b) {
        if (mode == MODE_TEXT) {
            t.lengths[b] = static_cast<uint8_t>(LiteralCodeLength[b] + 1);
            t.codes[b] = static_cast<uint16_t>(LiteralCode[b] * 2u);
        } else {
            t.lengths[b] = 9;
            t.codes[b] = static_cast<uint16_t>(b * 2u);
        }
    }
    uint32_t symbol = COMPRESS_FIRST_COPY_SYMBOL;
    for (uint32_t group = 0; group < 16; ++group) {
        const uint32_t code_len = LengthCodeLength[group];
        const uint32_t extra_bits = LengthExtraBits[group];
        for (uint32_t e = 0; e < (1u << extra_bits); ++e) {
            t.lengths[symbol] = static_cast<uint8_t>(1 + code_len + extra_bits);
            t.codes[symbol] =
                static_cast<uint16_t>(1u + LengthCode[group] * 2u + (e << (1 + code_len)));
            ++symbol;
        }
    }
    return t;
}

inline constexpr SymbolCodeTable BinarySymbolCodes = BuildSymbolCodeTable(MODE_BINARY);
inline constexpr SymbolCodeTable TextSymbolCodes = BuildSymbolCodeTable(MODE_TEXT);

// Every group covers exactly the lengths LengthBase gives it, and the last symbol is the end
// code: flag 1, seven 0 bits of group 15, eight 1 bits of extra value 255.
constexpr bool GroupsMatchLengthBase() {
    uint32_t symbol = COMPRESS_FIRST_COPY_SYMBOL;
    for (uint32_t group = 0; group < 16; ++group) {
        if (symbol - COMPRESS_FIRST_COPY_SYMBOL != LengthBase[group]) return false;
        symbol += 1u << LengthExtraBits[group];
    }
    return symbol == COMPRESS_SYMBOLS;
}
static_assert(GroupsMatchLengthBase());
static_assert(BinarySymbolCodes.lengths[COMPRESS_END_SYMBOL] == END_CODE_BITS &&
              BinarySymbolCodes.codes[COMPRESS_END_SYMBOL] == END_CODE);
static_assert(TextSymbolCodes.lengths[COMPRESS_END_SYMBOL] == END_CODE_BITS &&
              TextSymbolCodes.codes[COMPRESS_END_SYMBOL] == END_CODE);

// Every value fits its bit count (so PutBits never sees stray high bits).
constexpr bool CodesFitLengths(const SymbolCodeTable& t) {
    for (uint32_t s = 0; s < COMPRESS_SYMBOLS; ++s) {
        if (t.lengths[s] < 2 || t.lengths[s] > 16) return false;
        if ((static_cast<uint32_t>(t.codes[s]) >> t.lengths[s]) != 0) return false;
    }
    return true;
}
static_assert(CodesFitLengths(BinarySymbolCodes) && CodesFitLengths(TextSymbolCodes));
// The single literal 0x61 in text mode: 0 flag, then its 5-bit code 0x07.
static_assert(TextSymbolCodes.lengths[0x61] == 6 && TextSymbolCodes.codes[0x61] == 0x0E);

}  // namespace brima
