// SPDX-License-Identifier: MIT
// CRC-32 by carry-less multiplication, written once for any register width.
//
// What it does: the register is the remainder of the message times x^32 modulo the polynomial,
// so a block that lies D bits ahead of where it is added in can be carried there by two
// carry-less products with x^(D+32) and x^(D-32) mod P (crc32_fold_constants.h derives them at
// compile time for any D). FoldBlocks keeps four registers in flight over the whole blocks,
// each carried 4 registers forward per step, merges them into one, carries that one over the
// blocks left, turns it into one 128-bit block and cuts that to the 32-bit register with two
// more folds and a Barrett reduction.
//
// Why it is fast: four independent chains hide the multiplier's latency; a 256-bit register
// (VPCLMULQDQ) folds two 16-byte blocks per instruction, twice the 128-bit rate where the
// multiplier is the limit. A width is a small set of operations (Lanes128 here, Lanes256 in
// crc32_fold_256.cpp); the steps are this one template.
//
// This header is included only by the files that instantiate it, each built for its own
// instruction set (brima/crc32/CMakeLists.txt); its functions have internal linkage so
// that a copy built for one set is never taken for another.
#pragma once

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "brima/crc32/crc32_fold_constants.h"
#include "brima/crc32/crc32_paths.h"

namespace brima {
namespace {

inline constexpr std::size_t CRC32_FOLD_CHAINS = 4;

// The 128-bit register: one 16-byte block.
struct Lanes128 {
    using Register = __m128i;
    static constexpr std::size_t BYTES = 16;

    static Register Load(const uint8_t* p) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    }
    static Register Multipliers(const FoldPair& pair) {
        return _mm_set_epi64x(static_cast<long long>(pair.high_half),
                              static_cast<long long>(pair.low_half));
    }
    // x carried forward by the multipliers in k (low half times k's low, high half times k's
    // high), with the block that lies there added in.
    static Register Fold(Register x, Register k, Register next) {
        return _mm_xor_si128(
            _mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11)),
            next);
    }
    static Register AddRegister(Register x, uint32_t crc) {
        return _mm_xor_si128(x, _mm_cvtsi32_si128(static_cast<int>(crc)));
    }
    static __m128i ToBlock(Register x) { return x; }
};

// Folds what is left of the whole 16-byte blocks into x, then cuts its 128 bits to 32.
inline uint32_t FinishFolding(__m128i x, const uint8_t* p, std::size_t count) {
    constexpr FoldPair one_block = FoldPairFor(8 * CRC32_FOLD_BLOCK);
    const __m128i k128 = Lanes128::Multipliers(one_block);
    for (; count >= CRC32_FOLD_BLOCK; p += CRC32_FOLD_BLOCK, count -= CRC32_FOLD_BLOCK)
        x = Lanes128::Fold(x, k128, Lanes128::Load(p));

    const __m128i k64 = _mm_set_epi64x(0, static_cast<long long>(CRC32_FOLD_64));
    const __m128i barrett = _mm_set_epi64x(static_cast<long long>(CRC32_BARRETT_QUOTIENT),
                                           static_cast<long long>(CRC32_BARRETT_POLYNOMIAL));
    const __m128i low32 = _mm_set_epi32(0, 0, 0, -1);
    // 128 bits to 96, then to 64.
    x = _mm_xor_si128(_mm_clmulepi64_si128(x, k128, 0x10), _mm_srli_si128(x, 8));
    x = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x, low32), k64, 0x00),
                      _mm_srli_si128(x, 4));
    // Barrett: quotient estimate from the low word, times the polynomial, cancels all but 32 bits.
    __m128i t = _mm_clmulepi64_si128(_mm_and_si128(x, low32), barrett, 0x10);
    t = _mm_clmulepi64_si128(_mm_and_si128(t, low32), barrett, 0x00);
    return static_cast<uint32_t>(_mm_extract_epi32(_mm_xor_si128(x, t), 1));
}

// The fewest bytes FoldBlocks<L> takes: one register for each chain.
template <class L>
inline constexpr std::size_t FoldMinimum = CRC32_FOLD_CHAINS* L::BYTES;

// Folds count bytes into the register; count is a multiple of 16, at least FoldMinimum<L>.
template <class L>
inline uint32_t FoldBlocks(const uint8_t* p, std::size_t count, uint32_t crc) {
    constexpr std::size_t step = FoldMinimum<L>;
    constexpr FoldPair across_chains = FoldPairFor(8 * FoldMinimum<L>);
    constexpr FoldPair to_next = FoldPairFor(8 * L::BYTES);
    const typename L::Register k_step = L::Multipliers(across_chains);
    const typename L::Register k_next = L::Multipliers(to_next);
    typename L::Register x0 = L::AddRegister(L::Load(p), crc);
    typename L::Register x1 = L::Load(p + L::BYTES);
    typename L::Register x2 = L::Load(p + 2 * L::BYTES);
    typename L::Register x3 = L::Load(p + 3 * L::BYTES);
    p += step;
    count -= step;
    for (; count >= step; p += step, count -= step) {
        x0 = L::Fold(x0, k_step, L::Load(p));
        x1 = L::Fold(x1, k_step, L::Load(p + L::BYTES));
        x2 = L::Fold(x2, k_step, L::Load(p + 2 * L::BYTES));
        x3 = L::Fold(x3, k_step, L::Load(p + 3 * L::BYTES));
    }
    x0 = L::Fold(x0, k_next, x1);
    x0 = L::Fold(x0, k_next, x2);
    x0 = L::Fold(x0, k_next, x3);
    for (; count >= L::BYTES; p += L::BYTES, count -= L::BYTES)
        x0 = L::Fold(x0, k_next, L::Load(p));
    return FinishFolding(L::ToBlock(x0), p, count);
}

}  // namespace
}  // namespace brima
