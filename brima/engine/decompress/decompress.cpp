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
// The fast path is why the decompressor is fast. Per table look-up it decodes a whole token:
// the next 13 stream bits index a primary table (one per mode and dictionary-size byte) whose
// entry gives the bits the token takes and a record number; the record gives the output
// length, where the low distance bits lie and the distance base. Every literal (a long text
// literal's last bit picks one of a pair) and every copy whose flag, length code, extra bits
// and distance code lie in those 13 bits is decoded without a branch between literals and
// copies, two tokens per refill (a third where its bits allow costs more mispredictions than
// it saves, and BMI2's shifts save instructions but no time: measured, see bench/LOG.md); the
// others (a copy whose codes run past the 13 bits) take one look-up more on a branch of their
// own. In text mode two literals whose flags and codes lie in the 13 bits together are one
// token of two bytes (decompress_fast_tables.h). Its bit buffer is a 64-bit word refilled by
// one unaligned 8-byte load, so it always holds at least 56 bits, enough for the longest token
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
#include "brima/engine/decompress/decompress_fast_tables.h"
#include "brima/engine/decompress/decompress_work.h"

namespace brima {
namespace {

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

// --- Fast path ----------------------------------------------------------------------------

// Bit-buffer bounds of the fast reader. A refill loads 8 bytes at the load position into the
// 64-bit word above the bits it holds and advances by the whole bytes that fit, so afterwards
// it holds at least REFILLED_BITS bits (and at most 63).
inline constexpr unsigned WORD_BITS = 64;
inline constexpr unsigned REFILLED_BITS = WORD_BITS - 8;
// Bits a token decoded in the fast path must leave behind: the byte-wise reader keeps 8 bits
// of look-ahead, so with as many left over it would have read every byte the token needs.
inline constexpr unsigned LOOK_AHEAD_BITS = 8;
// Bytes that must be delivered beyond the load position for a refill's 8-byte load.
inline constexpr uint32_t REFILL_BYTES = 8;
// The end of the window's span of output: tokens start below it, and when the output
// written reaches it the last 4096 bytes are moved back to the front as history.
inline constexpr uint32_t SPAN_END = DECOMPRESS_OUTPUT_BLOCK + DECOMPRESS_OUTPUT_SPAN;
static_assert(DECOMPRESS_OUTPUT_SPAN % DECOMPRESS_OUTPUT_BLOCK == 0);

// A refill leaves enough for the longest token, or for two common ones, with the look-ahead
// still left; a special second token waits for the next refill.
static_assert(REFILLED_BITS - fast::LONGEST_TOKEN_BITS >= LOOK_AHEAD_BITS);
static_assert(REFILLED_BITS - 2 * fast::LONGEST_COMMON_BITS >= LOOK_AHEAD_BITS);

// A block of 8 window bytes moved as it lies, in either byte order.
inline uint64_t LoadBlock8(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void StoreBlock8(uint8_t* p, uint64_t v) { std::memcpy(p, &v, sizeof v); }

// window[op + k] = window[op - distance + k] for k = 0 .. length - 1, in ascending order.
// With a distance of at least the block size every block read is complete before it is
// needed, so whole blocks give the same bytes as the ascending byte-by-byte copy; the last
// block may write up to 31 bytes past the copy, into places that later output overwrites,
// never past the window.
inline void CopyMatch(uint8_t* window, uint32_t op, uint32_t length, uint32_t distance) {
    BRIMA_ASSERT(distance >= 1 && distance <= op);
    BRIMA_ASSERT(op + length <= DECOMPRESS_WINDOW_SIZE);
    uint8_t* dst = window + op;
    const uint8_t* src = dst - distance;
    if (op + length + fast::BLOCK_COPY - 1 <= DECOMPRESS_WINDOW_SIZE) [[likely]] {
        uint8_t* const end = dst + length;
        if (distance >= fast::BLOCK_COPY) [[likely]] {
            // Source and destination blocks of 32 never overlap at this distance.
            do {
                std::memcpy(dst, src, fast::BLOCK_COPY);
                dst += fast::BLOCK_COPY;
                src += fast::BLOCK_COPY;
            } while (dst < end);
            return;
        }
        if (distance >= 8) {
            do {
                StoreBlock8(dst, LoadBlock8(src));
                dst += 8;
                src += 8;
            } while (dst < end);
            return;
        }
        if (distance == 1) {
            const uint64_t run = 0x0101010101010101ull * *src;
            do {
                StoreBlock8(dst, run);
                dst += 8;
            } while (dst < end);
            return;
        }
    }
    for (uint32_t k = 0; k < length; ++k) dst[k] = src[k];
}

// CopyMatch as a call of its own, for the common token's copies that its block copy does not
// make: out of line, it leaves the fast loop's registers to the loop. Long copies are rare
// enough that skipping the 32 bytes the block copy already made saves nothing measurable.
[[gnu::noinline]] void CopyMatchApart(uint8_t* window, uint32_t op, uint32_t length,
                                      uint32_t distance) {
    CopyMatch(window, op, length, distance);
}

// The history before the first output byte reads as zero bytes. It is zeroed only as far back
// as a copy reaches, so a call that restores little does not clear 4096 bytes: `zeroed` is the
// lowest window place zeroed so far (DECOMPRESS_OUTPUT_BLOCK: none), and every copy before the
// first flush makes sure its source is zeroed back to where it starts.
inline void ZeroHistoryFrom(uint8_t* window, uint32_t& zeroed, uint32_t from) {
    if (from < zeroed) [[unlikely]] {
        std::memset(window + from, 0, zeroed - from);
        zeroed = from;
    }
}

// A literal's record (a : b) as a pointer, without a branch: literals and copies follow no
// pattern, and compilers turn a plain condition into a branch at will. A conditional move on
// x86-64, a mask elsewhere.
inline const uint8_t* SelectIfLiteral(uint32_t record, uintptr_t a, uintptr_t b) {
#if defined(__GNUC__) && defined(__x86_64__)
    __asm__("cmp %3, %2\n\tcmovb %1, %0"
            : "+r"(b)
            : "r"(a), "r"(record), "n"(fast::FIRST_COPY_RECORD)
            : "cc");
    return reinterpret_cast<const uint8_t*>(b);
#else
    const uintptr_t mask = uintptr_t{0} - static_cast<uintptr_t>(fast::IsLiteralRecord(record));
    return reinterpret_cast<const uint8_t*>(b ^ ((a ^ b) & mask));
#endif
}

// The fast block copy of a token: BLOCK_COPY bytes from src to dst in blocks of 16, each read
// before it is written and in ascending order. For a distance of at least 16, or of at least
// the length, that gives the token's bytes (the second block may read what the first wrote);
// the rest lands in places that later output overwrites. Source and destination never pass
// the window: a token starts before SPAN_END, and its source lies at least one byte back.
// Both halves loaded before either is stored (the limit then the length up to 32) was slower:
// more instructions, and more copies past the limit, for no time gained.
inline void BlockCopy(uint8_t* dst, const uint8_t* src) {
    constexpr std::size_t HALF = fast::BLOCK_COPY / 2;
    uint8_t block[HALF];
    std::memcpy(block, src, HALF);
    std::memcpy(dst, block, HALF);
    std::memcpy(block, src + HALF, HALF);
    std::memcpy(dst + HALF, block, HALF);
}
static_assert(SPAN_END - 1 + fast::BLOCK_COPY <= DECOMPRESS_WINDOW_SIZE);

// The fast loop's state: the bit buffer (as many valid bits as the low TAKEN_BITS of `count`
// say, under 64, the next at bit 0; a token subtracts its whole entry from `count`, so what
// lies above those bits means nothing; above the valid bits may lie bits of the byte at `ip`,
// which the next refill loads again identically), the next input
// byte to load, the next output place, and whether the end code was decoded (with the input
// bytes of the block through its last bit, and whether the byte-wise reader would have made
// one more read call for the byte after them).
struct FastState {
    uint64_t bits;
    unsigned count;
    const uint8_t* ip;
    uint8_t* out;
    bool ended;
    bool end_reads;
    uint32_t end_in_block;
};

// What stays fixed through a run of the fast loop.
struct FastSetting {
    const uint16_t* primary;
    const fast::TokenRecord* records;
    unsigned dict_bits;
    const uint8_t* in;       // in_buffer
    const uint8_t* ip_last;  // the last load position with REFILL_BYTES delivered from it
    uint8_t* window;
    uint8_t* out_end;  // where the next 4096 bytes of output are complete
};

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

__attribute__((always_inline)) inline void Refill(FastState& f) {
    const unsigned count = f.count & fast::TAKEN_MASK;
    f.bits |= LoadLittle64(f.ip) << count;
    f.ip += (WORD_BITS - 1 - count) >> 3;
    f.count |= REFILLED_BITS;
}

// A literal or a copy of the common kind, by the same steps: a literal's "distance" is its
// byte, which picks its place in the byte ramp instead of a place back in the window.
template <bool GUARD_HISTORY>
__attribute__((always_inline)) inline void CommonToken(FastState& f, const FastSetting& c,
                                                       uint32_t entry, uint32_t& zeroed) {
    using namespace fast;
    BRIMA_ASSERT(f.out < c.window + SPAN_END);
    const uint32_t record = EntryRecord(entry);
    const TokenRecord& t = c.records[record];
    const uint32_t value =
        t.base + (static_cast<uint32_t>(f.bits >> t.decoded_bits) & t.field_mask);
    // The shift reads the entry's low TAKEN_BITS, the bits taken; the count keeps its own
    // low TAKEN_BITS right whatever lies above them.
    f.bits >>= entry & TAKEN_MASK;
    f.count -= entry;
    const auto* const src =
        SelectIfLiteral(record, reinterpret_cast<uintptr_t>(BYTE_RAMP.data()) + value,
                        reinterpret_cast<uintptr_t>(f.out - value));
    if constexpr (GUARD_HISTORY) {
        // A copy reads from src on; a literal reads no history, and its own place is never
        // below `zeroed`. Chosen without a branch, so only the rare zeroing is one.
        const uint8_t* const from = SelectIfLiteral(record, reinterpret_cast<uintptr_t>(f.out),
                                                    reinterpret_cast<uintptr_t>(src));
        ZeroHistoryFrom(c.window, zeroed, static_cast<uint32_t>(from - c.window));
    }
    BRIMA_ASSERT(IsLiteralRecord(record) || (src >= c.window && src < f.out));
    BlockCopy(f.out, src);
    if (value < t.limit) [[unlikely]]
        CopyMatchApart(c.window, static_cast<uint32_t>(f.out - c.window), t.length, value);
    f.out += t.length;
}

// The end code, `taken` bits from the next: where the stream ends.
inline void EndCode(FastState& f, const FastSetting& c, unsigned taken) {
    // The bits before the end code: all loaded ones but the `count` unconsumed.
    const uint64_t end_bit =
        uint64_t{static_cast<uint32_t>(f.ip - c.in)} * 8 - (f.count & fast::TAKEN_MASK) + taken;
    f.end_in_block = static_cast<uint32_t>((end_bit + 7) / 8);
    f.ended = true;
}

// A copy whose codes run past the entry's bits.
template <bool GUARD_HISTORY>
__attribute__((always_inline)) inline void SpecialToken(FastState& f, const FastSetting& c,
                                                        const fast::TokenRecord& t,
                                                        uint32_t& zeroed) {
    using namespace fast;
    BRIMA_ASSERT(f.out < c.window + SPAN_END);
    const uint32_t value =
        t.base + (static_cast<uint32_t>(f.bits >> t.decoded_bits) & t.field_mask);
    unsigned taken = t.decoded_bits;
    uint32_t length = t.length;
    if (t.kind == KIND_COPY_HEAD) {
        length = value;
        taken += static_cast<unsigned>(std::bit_width(static_cast<unsigned>(t.field_mask)));
        if (length == END_LENGTH) [[unlikely]] {
            EndCode(f, c, taken);
            return;
        }
    }
    f.bits >>= taken;
    const unsigned de = DISTANCE[f.bits & 0xFF];
    const unsigned code_bits = de & 0xFF;
    const unsigned low = length == 2 ? 2u : c.dict_bits;
    const uint32_t distance =
        ((de >> 8) << low | static_cast<uint32_t>((f.bits >> code_bits) & ((1u << low) - 1))) + 1;
    f.bits >>= code_bits + low;
    f.count -= taken + code_bits + low;
    const uint32_t op = static_cast<uint32_t>(f.out - c.window);
    if constexpr (GUARD_HISTORY) ZeroHistoryFrom(c.window, zeroed, op - distance);
    CopyMatch(c.window, op, length, distance);
    f.out += length;
}

// Decodes whole tokens while the output has not reached out_end, refilling from in_buffer
// while REFILL_BYTES delivered bytes lie ahead of the load position. Every token is decoded
// with at least LOOK_AHEAD_BITS more bits in the buffer than it takes, so the byte-wise reader
// would find every byte it needs for it already delivered: no read call can fall inside any
// token decoded here.
//
// The entry of the token after the last one before a refill is looked up before the refill:
// a refill and at most two common tokens, or one special, leave at least FAST_BITS bits, the
// entry's index, so the look-up does not wait for the refill's load.
static_assert(REFILLED_BITS - 2 * fast::LONGEST_COMMON_BITS >= fast::FAST_BITS);
static_assert(REFILLED_BITS - fast::LONGEST_TOKEN_BITS >= fast::FAST_BITS);
template <bool GUARD_HISTORY>
void DecodeFastRun(FastState& state, const FastSetting& c, uint32_t& zeroed) {
    using fast::FAST_MASK;
    FastState f = state;  // a copy the compiler keeps in registers
    BRIMA_ASSERT(f.ip <= c.ip_last);
    Refill(f);  // the caller has seen REFILL_BYTES delivered ahead of f.ip
    uint32_t entry = c.primary[f.bits & FAST_MASK];
    for (;;) {
        // A refill came after `entry` was looked up.
        if (fast::IsSpecialEntry(entry)) [[unlikely]] {
            SpecialToken<GUARD_HISTORY>(f, c, c.records[fast::SpecialRecord(entry)], zeroed);
            if (f.ended || f.out >= c.out_end) [[unlikely]]
                break;
            entry = c.primary[f.bits & FAST_MASK];
        } else {
            CommonToken<GUARD_HISTORY>(f, c, entry, zeroed);
            if (f.out >= c.out_end) [[unlikely]]
                break;
            entry = c.primary[f.bits & FAST_MASK];
            // A special token waits for the refill.
            if (!fast::IsSpecialEntry(entry)) [[likely]] {
                CommonToken<GUARD_HISTORY>(f, c, entry, zeroed);
                if (f.out >= c.out_end) [[unlikely]]
                    break;
                entry = c.primary[f.bits & FAST_MASK];
            }
        }
        if (f.ip > c.ip_last) [[unlikely]]
            break;
        Refill(f);
    }
    state = f;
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
