// SPDX-License-Identifier: MIT
// Private to the decompressor: its fast loop, the part of DecompressStream that decodes whole
// tokens per table look-up into a window laid out as DecompressWork's (4096 places of history,
// the span, the room a copy may run over). DecompressStream runs it between its reads; the
// parallel decompressor runs it on its workers over chunks whose input is all in memory, so
// both decode with the same code.
//
// The loop is written for a window of Symbol: bytes (DecompressStream, the parallel restore),
// or 16-bit symbols (the parallel survey, whose window also holds markers of places before the
// chunk: see decompress_parallel.cpp). A copy moves places whatever they hold, and a literal's
// block is read from the byte ramp or from its 16-bit twin, so the steps are the same.
#pragma once

#include <array>
#include <bit>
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

// The byte ramp (decompress_fast_tables.h) as 16-bit symbols.
inline constexpr std::array<uint16_t, BYTE_RAMP.size()> SYMBOL_RAMP = [] {
    std::array<uint16_t, BYTE_RAMP.size()> ramp{};
    for (std::size_t k = 0; k < ramp.size(); ++k) ramp[k] = BYTE_RAMP[k];
    return ramp;
}();

template <typename Symbol>
inline const Symbol* Ramp() {
    if constexpr (sizeof(Symbol) == 1)
        return BYTE_RAMP.data();
    else
        return SYMBOL_RAMP.data();
}

// A block of 8 window places moved as it lies, in either byte order.
template <typename Symbol>
inline void MoveBlock8(Symbol* dst, const Symbol* src) {
    Symbol block[8];
    std::memcpy(block, src, sizeof block);
    std::memcpy(dst, block, sizeof block);
}

// window[op + k] = window[op - distance + k] for k = 0 .. length - 1, in ascending order.
// With a distance of at least the block size every block read is complete before it is
// needed, so whole blocks give the same places as the ascending one-by-one copy; the last
// block may write up to 31 places past the copy, into places that later output overwrites,
// never past the window.
template <typename Symbol>
inline void CopyMatch(Symbol* window, uint32_t op, uint32_t length, uint32_t distance) {
    BRIMA_ASSERT(distance >= 1 && distance <= op);
    BRIMA_ASSERT(op + length <= DECOMPRESS_WINDOW_SIZE);
    Symbol* dst = window + op;
    const Symbol* src = dst - distance;
    if (op + length + fast::BLOCK_COPY - 1 <= DECOMPRESS_WINDOW_SIZE) [[likely]] {
        Symbol* const end = dst + length;
        if (distance >= fast::BLOCK_COPY) [[likely]] {
            // Source and destination blocks of 32 never overlap at this distance.
            do {
                std::memcpy(dst, src, fast::BLOCK_COPY * sizeof(Symbol));
                dst += fast::BLOCK_COPY;
                src += fast::BLOCK_COPY;
            } while (dst < end);
            return;
        }
        if (distance >= 8) {
            do {
                MoveBlock8(dst, src);
                dst += 8;
                src += 8;
            } while (dst < end);
            return;
        }
        if (distance == 1) {
            Symbol run[8];
            if constexpr (sizeof(Symbol) == 1) {
                const uint64_t bytes = 0x0101010101010101ull * *src;
                std::memcpy(run, &bytes, sizeof run);
            } else {
                for (Symbol& r : run) r = *src;
            }
            do {
                std::memcpy(dst, run, sizeof run);
                dst += 8;
            } while (dst < end);
            return;
        }
    }
    for (uint32_t k = 0; k < length; ++k) dst[k] = src[k];
}

// CopyMatch as a call of its own, for the common token's copies that its block copy does not
// make: out of line, it leaves the fast loop's registers to the loop. Long copies are rare
// enough that skipping the 32 places the block copy already made saves nothing measurable.
template <typename Symbol>
[[gnu::noinline]] void CopyMatchApart(Symbol* window, uint32_t op, uint32_t length,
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
template <typename Symbol>
inline const Symbol* SelectIfLiteral(uint32_t record, uintptr_t a, uintptr_t b) {
#if defined(__GNUC__) && defined(__x86_64__)
    __asm__("cmp %3, %2\n\tcmovb %1, %0"
            : "+r"(b)
            : "r"(a), "r"(record), "n"(fast::FIRST_COPY_RECORD)
            : "cc");
    return reinterpret_cast<const Symbol*>(b);
#else
    const uintptr_t mask = uintptr_t{0} - static_cast<uintptr_t>(fast::IsLiteralRecord(record));
    return reinterpret_cast<const Symbol*>(b ^ ((a ^ b) & mask));
#endif
}

// The fast block copy of a token: BLOCK_COPY places from src to dst in blocks of 16, each read
// before it is written and in ascending order. For a distance of at least 16, or of at least
// the length, that gives the token's places (the second block may read what the first wrote);
// the rest lands in places that later output overwrites. Source and destination never pass
// the window: a token starts before SPAN_END, and its source lies at least one place back.
// Both halves loaded before either is stored (the limit then the length up to 32) was slower:
// more instructions, and more copies past the limit, for no time gained.
template <typename Symbol>
inline void BlockCopy(Symbol* dst, const Symbol* src) {
    constexpr std::size_t HALF = fast::BLOCK_COPY / 2;
    Symbol block[HALF];
    std::memcpy(block, src, sizeof block);
    std::memcpy(dst, block, sizeof block);
    std::memcpy(block, src + HALF, sizeof block);
    std::memcpy(dst + HALF, block, sizeof block);
}
static_assert(SPAN_END - 1 + fast::BLOCK_COPY <= DECOMPRESS_WINDOW_SIZE);

// The fast loop's state: the bit buffer (as many valid bits as the low TAKEN_BITS of `count`
// say, under 64, the next at bit 0; a token subtracts its whole entry from `count`, so what
// lies above those bits means nothing; above the valid bits may lie bits of the byte at `ip`,
// which the next refill loads again identically), the next input
// byte to load, the next output place, and whether the end code was decoded (with the input
// bytes of the block through its last bit, and whether the byte-wise reader would have made
// one more read call for the byte after them).
template <typename Symbol>
struct FastStateOf {
    uint64_t bits;
    unsigned count;
    const uint8_t* ip;
    Symbol* out;
    bool ended;
    bool end_reads;
    uint32_t end_in_block;
};
using FastState = FastStateOf<uint8_t>;

// What stays fixed through a run of the fast loop.
template <typename Symbol>
struct FastSettingOf {
    const uint16_t* primary;
    const fast::TokenRecord* records;
    unsigned dict_bits;
    const uint8_t* in;       // in_buffer
    const uint8_t* ip_last;  // the last load position with REFILL_BYTES delivered from it
    Symbol* window;
    Symbol* out_end;  // where the run stops (DecompressStream: the next 4096 bytes complete)
};
using FastSetting = FastSettingOf<uint8_t>;

// The stream position of a fast state: the bits loaded but the `count` unconsumed.
template <typename Symbol>
inline uint64_t BitPosition(const FastStateOf<Symbol>& f, const uint8_t* in) {
    return uint64_t{static_cast<uint32_t>(f.ip - in)} * 8 - (f.count & fast::TAKEN_MASK);
}

// A state at `bit` of in, ahead of a run of the fast loop (whose first refill loads the rest).
template <typename Symbol>
inline FastStateOf<Symbol> StateAt(const uint8_t* in, uint64_t bit, Symbol* out) {
    FastStateOf<Symbol> f{};
    f.ip = in + bit / 8 + 1;
    f.bits = in[bit / 8] >> (bit & 7);
    f.count = 8 - static_cast<unsigned>(bit & 7);
    f.out = out;
    return f;
}

template <typename Symbol>
__attribute__((always_inline)) inline void Refill(FastStateOf<Symbol>& f) {
    const unsigned count = f.count & fast::TAKEN_MASK;
    f.bits |= LoadLittle64(f.ip) << count;
    f.ip += (WORD_BITS - 1 - count) >> 3;
    f.count |= REFILLED_BITS;
}

// A literal or a copy of the common kind, by the same steps: a literal's "distance" is its
// byte, which picks its place in the byte ramp instead of a place back in the window.
template <bool GUARD_HISTORY, typename Symbol>
__attribute__((always_inline)) inline void CommonToken(FastStateOf<Symbol>& f,
                                                       const FastSettingOf<Symbol>& c,
                                                       uint32_t entry, uint32_t& zeroed) {
    using namespace fast;
    static_assert(!GUARD_HISTORY || sizeof(Symbol) == 1);
    BRIMA_ASSERT(f.out < c.window + SPAN_END);
    const uint32_t record = EntryRecord(entry);
    const TokenRecord& t = c.records[record];
    const uint32_t value =
        t.base + (static_cast<uint32_t>(f.bits >> t.decoded_bits) & t.field_mask);
    // The shift reads the entry's low TAKEN_BITS, the bits taken; the count keeps its own
    // low TAKEN_BITS right whatever lies above them.
    f.bits >>= entry & TAKEN_MASK;
    f.count -= entry;
    const Symbol* const src = SelectIfLiteral<Symbol>(
        record, reinterpret_cast<uintptr_t>(Ramp<Symbol>()) + value * sizeof(Symbol),
        reinterpret_cast<uintptr_t>(f.out - value));
    if constexpr (GUARD_HISTORY) {
        // A copy reads from src on; a literal reads no history, and its own place is never
        // below `zeroed`. Chosen without a branch, so only the rare zeroing is one.
        const uint8_t* const from = SelectIfLiteral<uint8_t>(
            record, reinterpret_cast<uintptr_t>(f.out), reinterpret_cast<uintptr_t>(src));
        ZeroHistoryFrom(c.window, zeroed, static_cast<uint32_t>(from - c.window));
    }
    BRIMA_ASSERT(IsLiteralRecord(record) || (src >= c.window && src < f.out));
    BlockCopy(f.out, src);
    if (value < t.limit) [[unlikely]]
        CopyMatchApart(c.window, static_cast<uint32_t>(f.out - c.window), t.length, value);
    f.out += t.length;
}

// The end code, `taken` bits from the next: where the stream ends.
template <typename Symbol>
inline void EndCode(FastStateOf<Symbol>& f, const FastSettingOf<Symbol>& c, unsigned taken) {
    const uint64_t end_bit = BitPosition(f, c.in) + taken;
    f.end_in_block = static_cast<uint32_t>((end_bit + 7) / 8);
    f.ended = true;
}

// A copy whose codes run past the entry's bits.
template <bool GUARD_HISTORY, typename Symbol>
__attribute__((always_inline)) inline void SpecialToken(FastStateOf<Symbol>& f,
                                                        const FastSettingOf<Symbol>& c,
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
template <bool GUARD_HISTORY, typename Symbol>
void DecodeFastRun(FastStateOf<Symbol>& state, const FastSettingOf<Symbol>& c, uint32_t& zeroed) {
    using fast::FAST_MASK;
    FastStateOf<Symbol> f = state;  // a copy the compiler keeps in registers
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
