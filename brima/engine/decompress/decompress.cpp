// SPDX-License-Identifier: MIT
// DecompressStream: restores one compressed stream through the caller's read and write
// functions, in the caller's work area.
//
// Two readers share one stream position.
//
// The byte-wise reader (ConsumeBits, DecodeSymbol, DecodeDistance over the 8-bit tables of
// decompress_byte_tables.h) keeps 8 to 15 bits of look-ahead, loads one byte at a time and
// calls the read function exactly when it needs a byte past the delivered ones: that reader
// fixes when every read happens, and it decodes the token that needs a byte not yet
// delivered.
//
// The fast path (decompress_fast_loop.h, which the parallel decompressor shares) is why the
// decompressor is fast. Per table look-up it decodes a whole token: the next 13 stream bits index a
// primary table (one per mode and dictionary-size byte) whose entry gives the bits the token takes
// and a record number; the record gives the output length, where the low distance bits lie and the
// distance base. Every literal (a long text literal's last bit picks one of a pair) and every copy
// whose flag, length code, extra bits and distance code lie in those 13 bits is decoded without a
// branch between literals and copies, two tokens per refill (a third where its bits allow costs
// more mispredictions than it saves, and BMI2's shifts save instructions but no time: measured, see
// bench/LOG.md); the others (a copy whose codes run past the 13 bits) take one look-up more on a
// branch of their own. In text mode two literals whose flags and codes lie in the 13 bits together
// are one token of two bytes (decompress_fast_tables.h). Its bit buffer is a 64-bit word refilled
// by one unaligned 8-byte load, so it always holds at least 56 bits, enough for the longest token
// (30 bits), or for two common ones (19 bits each), with 8 bits to spare.
//
// What keeps it exact and its reads safe:
// - It runs only while REFILL_BYTES delivered bytes lie ahead of the load position, so every
//   load reads delivered bytes of in_buffer; and each token leaves LOOK_AHEAD_BITS unread, so
//   the byte-wise reader would have found every byte the token needs already delivered: no
//   read call falls inside a token it decodes. When fewer bytes are left, the tail run goes
//   on from the bits of the bytes left alone, one byte loaded at a time, while a token leaves
//   LOOK_AHEAD_BITS of them unread; the token it cannot decode that way (a special one, or
//   one that needs bytes not yet delivered) it hands, at the same bit position, to the
//   byte-wise reader, which makes the read call. It also decodes the end code there, and
//   makes the one read the byte-wise reader makes when no whole byte follows the code.
// - It stops where the next 4096 bytes of output are complete, so each is written after the
//   same tokens as the format's own loop. The window is moved only when its span is full (see
//   DECOMPRESS_OUTPUT_SPAN). A token starts below the span's end, and a copy adds at most 518
//   bytes, so its writes (and the 32-byte blocks of the fast copy, which may run up to 31
//   bytes past a token into places later output overwrites) stay inside the window.
// - A literal or a copy of up to 32 bytes moves one block of 32 bytes (a literal's block comes
//   from a ramp of byte values); a copy whose distance is shorter than its length and than 16,
//   or longer than 32 bytes, is made by CopyMatch: blocks of 32 or 8 where the distance
//   allows, a repeated byte at distance 1, byte by byte otherwise, which always gives the
//   bytes of the ascending byte-by-byte copy that defines a copy.
// - A first read of a few bytes (a stream of a few input bytes) is decoded from one word of
//   bits by DecodeSmallStream: its literals and end code as the tail run would decode them,
//   anything else handed to the same path as any other stream, at the same bit position.
// - Before the first flush the history reads as zero bytes; it is zeroed only as far back as
//   a copy reaches (see ZeroHistoryFrom), so a small call does not clear 4096 bytes; a call
//   whose first read is not small clears them at once and decodes without that guard.
#include <array>
#include <bit>
#include <cstring>

#include "brima/engine/common/brima_assert.h"
#include "brima/engine/common/code_tables.h"
#include "brima/engine/common/little_endian.h"
#include "brima/engine/decompress/decompress_byte_tables.h"
#include "brima/engine/decompress/decompress_fast_loop.h"
#include "brima/engine/decompress/decompress_fast_tables.h"
#include "brima/engine/decompress/decompress_work.h"

namespace brima {
namespace {

using namespace fast;

using byte_tables::DISTANCE_DECODE;
using byte_tables::LENGTH_DECODE;
using byte_tables::LITERAL_TABLES;

// Loads the next block into in_buffer; the size word handed over is in_pos, set to 2048.
// A count above the block (outside the read function's contract) is taken as the block.
uint32_t ReadBlock(DecompressWork* w) {
    w->delivered_before += w->in_count;
    w->in_pos = DECOMPRESS_INPUT_BLOCK;
    uint32_t got = w->read_fn(w->in_buffer, &w->in_pos, w->user_param);
    if (got > DECOMPRESS_INPUT_BLOCK) got = DECOMPRESS_INPUT_BLOCK;
    w->in_count = got;
    return got;
}

// Consumes n (1..8) bits, keeping at least 8 bits of look-ahead; false when input ran out.
bool ConsumeBits(DecompressWork* w, unsigned n) {
    if (w->extra_bits >= n) {
        w->bit_buffer >>= n;
        w->extra_bits -= n;
        return true;
    }
    w->bit_buffer >>= w->extra_bits;
    if (w->in_pos == w->in_count) {
        if (ReadBlock(w) == 0) return false;
        w->in_pos = 0;
    }
    w->bit_buffer |= static_cast<uint32_t>(w->in_buffer[w->in_pos]) << 8;
    w->in_pos += 1;
    w->bit_buffer >>= (n - w->extra_bits);
    w->extra_bits = w->extra_bits + 8 - n;
    return true;
}

uint32_t DecodeSymbol(DecompressWork* w) {
    if (w->bit_buffer & 1) {
        if (!ConsumeBits(w, 1)) return SYMBOL_ERROR;
        const unsigned i = LENGTH_DECODE[w->bit_buffer & 0xFF];
        if (!ConsumeBits(w, LengthCodeLength[i])) return SYMBOL_ERROR;
        const unsigned extra = LengthExtraBits[i];
        if (extra == 0) return i + FIRST_COPY_SYMBOL;
        const unsigned e = w->bit_buffer & ((1u << extra) - 1);
        // The end code's last bit lies in the last loaded byte: its extra bits are 8, and
        // fewer than 16 bits are loaded and not consumed.
        const bool end = IsEndCode(i, e);
        if (end) w->stream_bytes = w->delivered_before + w->in_pos;
        if (!ConsumeBits(w, extra) && !end) return SYMBOL_ERROR;
        return LengthBase[i] + e + FIRST_COPY_SYMBOL;
    }
    if (!ConsumeBits(w, 1)) return SYMBOL_ERROR;
    if (w->mode == MODE_BINARY) {
        const unsigned b = w->bit_buffer & 0xFF;
        if (!ConsumeBits(w, 8)) return SYMBOL_ERROR;
        return b;
    }
    unsigned s;
    if ((w->bit_buffer & 0xFF) != 0) {
        s = LITERAL_TABLES.first[w->bit_buffer & 0xFF];
        if (s == 0xFF) {
            if ((w->bit_buffer & 0x3F) != 0) {
                if (!ConsumeBits(w, 4)) return SYMBOL_ERROR;
                s = LITERAL_TABLES.after4[w->bit_buffer & 0xFF];
            } else {
                if (!ConsumeBits(w, 6)) return SYMBOL_ERROR;
                s = LITERAL_TABLES.after6[w->bit_buffer & 0x7F];
            }
        }
    } else {
        if (!ConsumeBits(w, 8)) return SYMBOL_ERROR;
        s = LITERAL_TABLES.after8[w->bit_buffer & 0xFF];
    }
    if (!ConsumeBits(w, LITERAL_TABLES.lengths[s])) return SYMBOL_ERROR;
    return s;
}

uint32_t DecodeDistance(DecompressWork* w, uint32_t length) {
    const unsigned u = DISTANCE_DECODE[w->bit_buffer & 0xFF];
    if (!ConsumeBits(w, DistanceCodeLength[u])) return 0;
    uint32_t d;
    if (length == 2) {
        d = (u << 2) | (w->bit_buffer & 3);
        if (!ConsumeBits(w, 2)) return 0;
    } else {
        d = (u << w->dict_bits) | (w->bit_buffer & w->dict_mask);
        if (!ConsumeBits(w, w->dict_bits)) return 0;
    }
    return d + 1;
}

// Writes the size bytes of output from write_pos on.
void WriteOut(DecompressWork* w, uint32_t size) {
    uint32_t size_word = size;
    w->write_fn(w->window + w->write_pos, &size_word, w->user_param);
}

// The same stream position in the byte-wise reader: 8 + (count mod 8) bits of look-ahead, the
// bytes loaded beyond them given back to in_buffer. Needs count >= 8.
inline void HandToByteReader(const FastState& f, const FastSetting& c, DecompressWork* w) {
    const unsigned extra = f.count & 7;
    const unsigned valid = LOOK_AHEAD_BITS + extra;
    w->in_pos = static_cast<uint32_t>(f.ip - c.in) - (f.count - valid) / 8;
    w->bit_buffer = static_cast<uint32_t>(f.bits & ((1u << valid) - 1));
    w->extra_bits = extra;
}

inline void TakeFromByteReader(FastState& f, const FastSetting& c, const DecompressWork* w) {
    f.bits = w->bit_buffer;
    f.count = LOOK_AHEAD_BITS + w->extra_bits;
    f.ip = c.in + w->in_pos;
}

// The tail run, while fewer than REFILL_BYTES delivered bytes lie ahead of the load position
// (in_end: the end of the delivered bytes): loads them one at a time as they fit and decodes
// every common token that leaves LOOK_AHEAD_BITS of the loaded bits unread, as the fast run
// does, and the end code once its bits are all delivered. Returns true when the output
// reached out_end; false when the end code was decoded, or when the next token is for the
// byte-wise reader (a special one, or one that needs bytes not yet delivered).
template <bool GUARD_HISTORY>
bool DecodeTailRun(FastState& f, const FastSetting& c, const uint8_t* in_end, uint32_t& zeroed) {
    using namespace fast;
    f.count &= TAKEN_MASK;
    f.bits &= (uint64_t{1} << f.count) - 1;
    for (;;) {
        f.count &= TAKEN_MASK;
        // At most WORD_BITS - 1 bits, as many as the count's low TAKEN_BITS can hold.
        BRIMA_ASSERT(f.ip <= in_end);
        while (f.ip < in_end && f.count < WORD_BITS - 8) {
            f.bits |= uint64_t{*f.ip++} << f.count;
            f.count += 8;
        }
        const uint32_t entry = c.primary[f.bits & FAST_MASK];
        if (IsSpecialEntry(entry)) {
            const TokenRecord& t = c.records[SpecialRecord(entry)];
            if (t.kind != KIND_COPY_HEAD) return false;
            const unsigned taken =
                t.decoded_bits +
                static_cast<unsigned>(std::bit_width(static_cast<unsigned>(t.field_mask)));
            const uint32_t length =
                t.base + (static_cast<uint32_t>(f.bits >> t.decoded_bits) & t.field_mask);
            if (length != END_LENGTH || taken > f.count) return false;
            // With fewer than 8 bits after it, every delivered byte is loaded (the word holds
            // at most 56 bits more), and the byte-wise reader would read for the next byte.
            f.end_reads = taken + LOOK_AHEAD_BITS > f.count;
            EndCode(f, c, taken);
            return false;
        }
        if ((entry & TAKEN_MASK) + LOOK_AHEAD_BITS > f.count) return false;
        CommonToken<GUARD_HISTORY>(f, c, entry, zeroed);
        if (f.out >= c.out_end) return true;
    }
}

// A first read of at least ZERO_AT_ONCE_READ_BYTES zeroes the whole history at once, so its
// tokens run without the guard: from about this size on the guard's instructions on every
// token before the first flush cost more than clearing 4096 bytes.
inline constexpr uint32_t ZERO_AT_ONCE_READ_BYTES = 256;

// The tokens from the stream position of `f` (its bits, count and load position) on, with op
// the next output place and nothing written yet; the stream's header is read and checked.
uint32_t DecodeTokens(DecompressWork* w, FastState f, uint32_t op) {
    uint8_t* const window = w->window;
    // Text mode decodes two literals a look-up where both codes fit the entry's bits.
    const fast::PrimaryTable* const primary = w->mode == MODE_TEXT
                                                  ? fast::PRIMARY_PAIRS[w->dict_bits - 4]
                                                  : fast::PRIMARY[w->mode][w->dict_bits - 4];
    FastSetting c{primary->data(), fast::RECORD_TABLES[w->dict_bits - 4]->data(),
                  w->dict_bits,    w->in_buffer,
                  nullptr,         window,
                  nullptr};
    // Until the first flush the history is not output, and copies zero what they reach of it
    // (guard_history), unless it is all zeroed at once.
    uint32_t zeroed = DECOMPRESS_OUTPUT_BLOCK;
    bool guard_history = true;
    if (w->in_count >= ZERO_AT_ONCE_READ_BYTES) {
        std::memset(window, 0, DECOMPRESS_OUTPUT_BLOCK);
        zeroed = 0;
        guard_history = false;
    }
    w->write_pos = DECOMPRESS_OUTPUT_BLOCK;
    c.out_end = window + w->write_pos + DECOMPRESS_OUTPUT_BLOCK;
    uint32_t v;
    for (;;) {
        if (w->in_count - static_cast<uint32_t>(f.ip - c.in) >= REFILL_BYTES) [[likely]] {
            c.ip_last = c.in + w->in_count - REFILL_BYTES;
            f.out = window + op;
            if (guard_history)
                DecodeFastRun<true>(f, c, zeroed);
            else
                DecodeFastRun<false>(f, c, zeroed);
            op = static_cast<uint32_t>(f.out - window);
            if (f.ended) {
                w->stream_bytes = w->delivered_before + f.end_in_block;
                v = SYMBOL_END;
                break;
            }
        } else {
            // Near the end of the delivered bytes: the tail run, then one token by the
            // byte-wise reader, which calls the read function when it needs a byte past them.
            f.out = window + op;
            const uint8_t* const in_end = c.in + w->in_count;
            const bool full = guard_history ? DecodeTailRun<true>(f, c, in_end, zeroed)
                                            : DecodeTailRun<false>(f, c, in_end, zeroed);
            op = static_cast<uint32_t>(f.out - window);
            if (f.ended) {
                w->stream_bytes = w->delivered_before + f.end_in_block;
                if (f.end_reads) ReadBlock(w);
                v = SYMBOL_END;
                break;
            }
            if (!full) {
                HandToByteReader(f, c, w);
                BRIMA_ASSERT(op < SPAN_END);
                v = DecodeSymbol(w);
                if (v >= SYMBOL_END) break;
                if (v >= FIRST_COPY_SYMBOL) {
                    const uint32_t length = v - FIRST_COPY_SYMBOL + COMPRESS_MIN_COPY;
                    const uint32_t distance = DecodeDistance(w, length);
                    if (distance == 0) {
                        v = SYMBOL_ERROR;
                        break;
                    }
                    if (guard_history) ZeroHistoryFrom(window, zeroed, op - distance);
                    CopyMatch(window, op, length, distance);
                    op += length;
                } else {
                    window[op++] = static_cast<uint8_t>(v);
                }
                TakeFromByteReader(f, c, w);
            }
        }
        if (op >= w->write_pos + DECOMPRESS_OUTPUT_BLOCK) {
            w->out_pos = op;
            WriteOut(w, DECOMPRESS_OUTPUT_BLOCK);
            w->write_pos += DECOMPRESS_OUTPUT_BLOCK;
            if (w->write_pos == SPAN_END) {
                // The span is full: its last 4096 bytes become the history at the front.
                const uint32_t shift = SPAN_END - DECOMPRESS_OUTPUT_BLOCK;
                std::memmove(window, window + shift, op - shift);
                op -= shift;
                w->write_pos = DECOMPRESS_OUTPUT_BLOCK;
            }
            c.out_end = window + w->write_pos + DECOMPRESS_OUTPUT_BLOCK;
            guard_history = false;
        }
    }
    w->out_pos = op;
    WriteOut(w, op - w->write_pos);
    return v;
}

// A first read of at most SMALL_READ_BYTES: the bits after the header all fit one 64-bit word
// with a byte to spare, as the tail run leaves them (it counts on fewer than WORD_BITS).
inline constexpr uint32_t SMALL_READ_BYTES = 2 + (WORD_BITS - 8) / 8;
static_assert(SMALL_READ_BYTES > SHORTEST_STREAM && SMALL_READ_BYTES < DECOMPRESS_INPUT_BLOCK);
// With so few bits the output stays far below one output block.
static_assert((SMALL_READ_BYTES - 2) * 8 < DECOMPRESS_OUTPUT_BLOCK);

// A stream that begins with a small first read, such as that of a few input bytes: its bits
// are loaded at once, and its literals and end code decoded as the tail run would decode them
// (a literal leaves LOOK_AHEAD_BITS of the bits unread, the end code lies within them), in
// registers, with no set-up for the fast path. The first token of any other kind, and all
// that follows it, go to DecodeTokens at the same stream position.
uint32_t DecodeSmallStream(DecompressWork* w, uint32_t got) {
    using namespace fast;
    const unsigned count_all = (got - 2) * 8;
    uint64_t bits = LoadLittle64(w->in_buffer + 2) & (~uint64_t{0} >> (WORD_BITS - count_all));
    unsigned count = count_all;
    const uint16_t* const primary = PRIMARY[w->mode][w->dict_bits - 4]->data();
    const TokenRecord* const records = RECORD_TABLES[w->dict_bits - 4]->data();
    uint8_t* const out = w->window + DECOMPRESS_OUTPUT_BLOCK;
    uint32_t n = 0;
    for (;;) {
        const uint32_t entry = primary[bits & FAST_MASK];
        const unsigned taken = entry & TAKEN_MASK;
        const uint32_t record = EntryRecord(entry);
        if (IsSpecialEntry(entry) || !IsLiteralRecord(record) || taken + LOOK_AHEAD_BITS > count)
            break;
        const TokenRecord& t = records[record];
        const uint32_t value =
            t.base + (static_cast<uint32_t>(bits >> t.decoded_bits) & t.field_mask);
        out[n++] = BYTE_RAMP[value];
        bits >>= taken;
        count -= taken;
    }
    if ((bits & ((1u << END_CODE_BITS) - 1)) != END_CODE || count < END_CODE_BITS) {
        FastState f{};
        f.bits = bits;
        f.count = count;
        f.ip = w->in_buffer + got;
        return DecodeTokens(w, f, DECOMPRESS_OUTPUT_BLOCK + n);
    }
    w->stream_bytes = 2 + (count_all - count + END_CODE_BITS + 7) / 8;
    // With fewer than LOOK_AHEAD_BITS after the end code, the byte-wise reader reads on.
    if (count < END_CODE_BITS + LOOK_AHEAD_BITS) ReadBlock(w);
    uint32_t size_word = n;
    w->write_fn(out, &size_word, w->user_param);
    return SYMBOL_END;
}

// The whole call but the report of where the stream ended.
uint32_t Decompress(ReadFunc read_fn, WriteFunc write_fn, DecompressWork* w, void* user_param) {
    w->read_fn = read_fn;
    w->write_fn = write_fn;
    w->user_param = user_param;
    w->delivered_before = 0;
    w->in_count = 0;
    const uint32_t got = ReadBlock(w);
    if (got < SHORTEST_STREAM) return RESULT_SHORT_INPUT;
    w->mode = w->in_buffer[0];
    w->dict_bits = w->in_buffer[1];
    if (w->dict_bits < 4 || w->dict_bits > 6) return RESULT_BAD_DICTIONARY_SIZE;
    w->dict_mask = 0xFFFFu >> (16 - w->dict_bits);
    if (w->mode != MODE_BINARY && w->mode != MODE_TEXT) return RESULT_BAD_MODE;
    uint32_t v;
    if (got <= SMALL_READ_BYTES) {
        v = DecodeSmallStream(w, got);
    } else {
        FastState f{};
        f.bits = w->in_buffer[2];
        f.count = LOOK_AHEAD_BITS;
        f.ip = w->in_buffer + 3;
        v = DecodeTokens(w, f, DECOMPRESS_OUTPUT_BLOCK);
    }
    return v == SYMBOL_ERROR ? RESULT_TRUNCATED : RESULT_OK;
}

}  // namespace

uint32_t DecompressStream(ReadFunc read_fn, WriteFunc write_fn, DecompressWork* work,
                          void* user_param) {
    return Decompress(read_fn, write_fn, work, user_param);
}

uint32_t DecompressStreamCounted(ReadFunc read_fn, WriteFunc write_fn, DecompressWork* work,
                                 void* user_param, uint64_t* stream_bytes) {
    const uint32_t result = Decompress(read_fn, write_fn, work, user_param);
    *stream_bytes =
        result == RESULT_OK ? work->stream_bytes : work->delivered_before + work->in_count;
    return result;
}

}  // namespace brima
