// CRC-32 by carry-less multiplication (PCLMULQDQ) on 128-bit registers, for processors that
// have it: four 16-byte blocks in flight are folded 64 bytes forward at a time, merged into
// one, and the last 128 bits reduced to the register (multipliers in crc32_fold_constants.h).
// Each function carries its own target attribute, so the rest of the library is built for the
// baseline processor and these run only after the feature check in crc32.cpp.
#pragma once

#include <cstddef>
#include <cstdint>

#include "brima/functions/crc32_fold_constants.h"

#if defined(__x86_64__) || defined(__i386__)
#define BRIMA_CRC32_FOLDING 1
#include <immintrin.h>
#endif

namespace brima {

// The folding needs at least four blocks of 16 bytes and takes whole blocks only.
inline constexpr std::size_t CRC32_FOLD_BLOCK = 16;
inline constexpr std::size_t CRC32_FOLD_MINIMUM = 4 * CRC32_FOLD_BLOCK;

#ifdef BRIMA_CRC32_FOLDING

#define BRIMA_CRC32_FOLDING_TARGET __attribute__((target("pclmul,sse4.1")))

BRIMA_CRC32_FOLDING_TARGET inline __m128i FoldPairRegister(const FoldPair& pair) {
    return _mm_set_epi64x(static_cast<long long>(pair.high_half),
                          static_cast<long long>(pair.low_half));
}

BRIMA_CRC32_FOLDING_TARGET inline __m128i LoadBlock(const uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// x carried forward by the multipliers in k (low half times k's low, high half times k's high),
// with the block that lies there added in.
BRIMA_CRC32_FOLDING_TARGET inline __m128i FoldInto(__m128i x, __m128i k, __m128i next) {
    return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00),
                                       _mm_clmulepi64_si128(x, k, 0x11)),
                         next);
}

// Folds the remaining whole blocks into x, then cuts its 128 bits to the 32-bit register.
BRIMA_CRC32_FOLDING_TARGET inline uint32_t FinishFolding(__m128i x, const uint8_t* p,
                                                         std::size_t count) {
    const __m128i k128 = FoldPairRegister(CRC32_FOLD_128);
    for (; count >= CRC32_FOLD_BLOCK; p += CRC32_FOLD_BLOCK, count -= CRC32_FOLD_BLOCK)
        x = FoldInto(x, k128, LoadBlock(p));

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

// Folds count bytes into the register; count is a multiple of 16, at least 64.
BRIMA_CRC32_FOLDING_TARGET inline uint32_t Crc32FoldBlocks(const uint8_t* p, std::size_t count,
                                                           uint32_t crc) {
    const __m128i k512 = FoldPairRegister(CRC32_FOLD_512);
    const __m128i k128 = FoldPairRegister(CRC32_FOLD_128);
    __m128i x0 = _mm_xor_si128(LoadBlock(p), _mm_cvtsi32_si128(static_cast<int>(crc)));
    __m128i x1 = LoadBlock(p + 16);
    __m128i x2 = LoadBlock(p + 32);
    __m128i x3 = LoadBlock(p + 48);
    p += CRC32_FOLD_MINIMUM;
    count -= CRC32_FOLD_MINIMUM;
    for (; count >= CRC32_FOLD_MINIMUM; p += CRC32_FOLD_MINIMUM, count -= CRC32_FOLD_MINIMUM) {
        x0 = FoldInto(x0, k512, LoadBlock(p));
        x1 = FoldInto(x1, k512, LoadBlock(p + 16));
        x2 = FoldInto(x2, k512, LoadBlock(p + 32));
        x3 = FoldInto(x3, k512, LoadBlock(p + 48));
    }
    x0 = FoldInto(x0, k128, x1);
    x0 = FoldInto(x0, k128, x2);
    x0 = FoldInto(x0, k128, x3);
    return FinishFolding(x0, p, count);
}

#endif  // BRIMA_CRC32_FOLDING

}  // namespace brima
