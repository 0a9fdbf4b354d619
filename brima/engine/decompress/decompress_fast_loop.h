// SPDX-License-Identifier: MIT
// Private to the decompressor: its fast loop, the part of DecompressStream that decodes whole
// tokens per table look-up into a window laid out as DecompressWork's (4096 bytes of history,
// the span, the room a copy may run over). DecompressStream runs it between its reads; the
// parallel decompressor runs it on its workers over a chunk whose input is all in memory and
// whose token boundaries are already known, so both restore with the same code.
#pragma once

#include <cstdint>
#include <cstring>

#include "brima/engine/common/brima_assert.h"
#include "brima/engine/common/little_endian.h"
#include "brima/engine/decompress/decompress_fast_tables.h"
#include "brima/engine/decompress/decompress_work.h"

namespace brima::fast {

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
[[gnu::noinline]] inline void CopyMatchApart(uint8_t* window, uint32_t op, uint32_t length,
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

}  // namespace brima::fast
