// SPDX-License-Identifier: MIT
// The compressor's bit output: the symbol code table, the tokens' bits, and the bit writer
// that packs them into out_buffer and hands every 2048 complete bytes to the write function.
//
// The symbol code table holds, for each of the 774 symbols (0..255 a literal byte, 256 +
// (L - 2) a copy of length L, 773 the end code), the whole bit sequence a token begins with,
// flag bit included, as one value (bit 0 sent first) and its bit count. Sending a literal, or
// a copy length with its flag and extra bits, is then one lookup; a copy goes out as one field
// with its distance. The tables are fixed, so they are derived here at compile time from the
// format's code tables and checked; at the start of every call the work area is pointed at
// the one for the call's mode.
//
// Bits gather in a 64-bit word that every PutBits stores whole at the first incomplete byte of
// out_buffer (a token's bits and the 7 or fewer pending before it fit in it), counting the
// bytes it completes and keeping only the bits of the byte being filled: no branch on how many
// bits are pending, which no predictor guesses. A block of 2048 bytes is written as soon as it
// is complete in out_buffer, so each block's writes come before the next block's reads,
// exactly as when every completed byte is stored (and the 2048th written) at once. The byte
// being filled never goes out before the end of the stream.
//
// TokenBits is the token choice's sink for a stream written at once: each token it is given
// goes out as bits.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "brima/engine/common/brima_assert.h"
#include "brima/engine/common/code_tables.h"
#include "brima/engine/common/little_endian.h"
#include "brima/engine/compress/compress_work.h"

namespace brima {

// --- The symbol code table ----------------------------------------------------------------
inline constexpr uint32_t COMPRESS_END_SYMBOL = SYMBOL_END;  // 773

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
    uint32_t symbol = FIRST_COPY_SYMBOL;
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
    uint32_t symbol = FIRST_COPY_SYMBOL;
    for (uint32_t group = 0; group < 16; ++group) {
        if (symbol - FIRST_COPY_SYMBOL != LengthBase[group]) return false;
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

// --- The bit writer -----------------------------------------------------------------------

struct BitSink {
    uint64_t pending = 0;       // bits not yet in out_buffer, the next to go out at bit 0
    uint32_t pending_bits = 0;  // how many; below 8 between calls of PutBits
    uint32_t bytes = 0;         // complete bytes in out_buffer
    CompressWork* work = nullptr;
};

// Writes out_buffer's first 2048 bytes, and moves the complete bytes after them to its start.
// out_buffer has room for 8 bytes more, so a word stored at any byte of a block stays in it.
void FlushOutput(BitSink& sink);

// Appends the n low bits of value (n from 1 to 32, value below 2 to the power n), bit 0 first.
inline void PutBits(BitSink& sink, uint32_t n, uint32_t value) {
    BRIMA_ASSERT(sink.pending_bits < 8);
    BRIMA_ASSERT(n >= 1 && n <= 32 && (n == 32 || value >> n == 0));
    BRIMA_ASSERT(sink.bytes < COMPRESS_OUTPUT_BLOCK);
    const uint64_t pending = sink.pending | static_cast<uint64_t>(value) << sink.pending_bits;
    const uint32_t bits = sink.pending_bits + n;  // at most 7 + 32
    StoreLittle64(sink.work->out_buffer + sink.bytes, pending);
    const uint32_t complete = bits / 8;
    sink.bytes += complete;
    sink.pending = pending >> (8 * complete);
    sink.pending_bits = bits % 8;
    if (sink.bytes >= COMPRESS_OUTPUT_BLOCK) [[unlikely]]
        FlushOutput(sink);
}

// Completes the stream: its last byte filled with 0 bits, and the last write, with out_bytes
// itself as the size word (1 to 2048 bytes; 0 when the stream's end completed a block).
void FinishOutput(BitSink& sink);

// --- Tokens as bits -----------------------------------------------------------------------

struct TokenBits {
    CompressWork* work;
    BitSink& bits;

    void Literal(uint8_t byte) {
        PutBits(bits, work->symbol_lengths[byte], work->symbol_codes[byte]);
    }

    // The copy's symbol (flag, length code, extra bits), distance code and low distance bits
    // go out as one field of at most 16 + 8 + 6 bits.
    void Copy(uint32_t length, uint32_t value) {
        const uint32_t symbol = FIRST_COPY_SYMBOL + length - COMPRESS_MIN_COPY;
        const uint32_t low_bits = length == COMPRESS_MIN_COPY ? 2 : work->dict_bits;
        const uint32_t high = value >> low_bits;
        const uint32_t symbol_bits = work->symbol_lengths[symbol];
        const uint32_t high_bits = work->distance_lengths[high];
        const uint32_t field = work->symbol_codes[symbol] |
                               static_cast<uint32_t>(work->distance_codes[high]) << symbol_bits |
                               (value & ((1u << low_bits) - 1)) << (symbol_bits + high_bits);
        PutBits(bits, symbol_bits + high_bits + low_bits, field);
    }

    void End() {
        PutBits(bits, work->symbol_lengths[COMPRESS_END_SYMBOL],
                work->symbol_codes[COMPRESS_END_SYMBOL]);
        FinishOutput(bits);
    }
};

}  // namespace brima
