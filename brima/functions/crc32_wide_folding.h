// CRC-32 by carry-less multiplication on 256-bit registers (VPCLMULQDQ with AVX2), for
// processors that have it: each instruction folds two 16-byte blocks, so four registers in
// flight carry 128 bytes forward at a time, twice the 128-bit path's rate where the multiplier
// is the limit. The two blocks of the last register are merged and finished by the 128-bit
// path's reduction.
#pragma once

#include <cstddef>
#include <cstdint>

#include "brima/functions/crc32_folding.h"

namespace brima {

// The wide folding needs four pairs of 16-byte blocks and takes whole blocks only.
inline constexpr std::size_t CRC32_WIDE_FOLD_PAIR = 2 * CRC32_FOLD_BLOCK;
inline constexpr std::size_t CRC32_WIDE_FOLD_MINIMUM = 4 * CRC32_WIDE_FOLD_PAIR;

#ifdef BRIMA_CRC32_FOLDING

#define BRIMA_CRC32_WIDE_FOLDING_TARGET __attribute__((target("vpclmulqdq,avx2,pclmul,sse4.1")))

BRIMA_CRC32_WIDE_FOLDING_TARGET inline __m256i WideFoldPairRegister(const FoldPair& pair) {
    const auto low = static_cast<long long>(pair.low_half);
    const auto high = static_cast<long long>(pair.high_half);
    return _mm256_set_epi64x(high, low, high, low);
}

BRIMA_CRC32_WIDE_FOLDING_TARGET inline __m256i LoadPair(const uint8_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// Both blocks of y carried forward by the multipliers in k, with the pair that lies there.
BRIMA_CRC32_WIDE_FOLDING_TARGET inline __m256i WideFoldInto(__m256i y, __m256i k, __m256i next) {
    return _mm256_xor_si256(_mm256_xor_si256(_mm256_clmulepi64_epi128(y, k, 0x00),
                                             _mm256_clmulepi64_epi128(y, k, 0x11)),
                            next);
}

// Folds count bytes into the register; count is a multiple of 16, at least 128.
BRIMA_CRC32_WIDE_FOLDING_TARGET inline uint32_t Crc32WideFoldBlocks(const uint8_t* p,
                                                                    std::size_t count,
                                                                    uint32_t crc) {
    const __m256i k1024 = WideFoldPairRegister(CRC32_FOLD_1024);
    const __m256i k256 = WideFoldPairRegister(CRC32_FOLD_256);
    __m256i y0 = _mm256_xor_si256(LoadPair(p),
                                  _mm256_zextsi128_si256(_mm_cvtsi32_si128(static_cast<int>(crc))));
    __m256i y1 = LoadPair(p + 32);
    __m256i y2 = LoadPair(p + 64);
    __m256i y3 = LoadPair(p + 96);
    p += CRC32_WIDE_FOLD_MINIMUM;
    count -= CRC32_WIDE_FOLD_MINIMUM;
    for (; count >= CRC32_WIDE_FOLD_MINIMUM;
         p += CRC32_WIDE_FOLD_MINIMUM, count -= CRC32_WIDE_FOLD_MINIMUM) {
        y0 = WideFoldInto(y0, k1024, LoadPair(p));
        y1 = WideFoldInto(y1, k1024, LoadPair(p + 32));
        y2 = WideFoldInto(y2, k1024, LoadPair(p + 64));
        y3 = WideFoldInto(y3, k1024, LoadPair(p + 96));
    }
    y0 = WideFoldInto(y0, k256, y1);
    y0 = WideFoldInto(y0, k256, y2);
    y0 = WideFoldInto(y0, k256, y3);
    for (; count >= CRC32_WIDE_FOLD_PAIR; p += CRC32_WIDE_FOLD_PAIR, count -= CRC32_WIDE_FOLD_PAIR)
        y0 = WideFoldInto(y0, k256, LoadPair(p));
    // The earlier block of the pair folded onto the later one.
    const __m128i x = FoldInto(_mm256_castsi256_si128(y0), FoldPairRegister(CRC32_FOLD_128),
                               _mm256_extracti128_si256(y0, 1));
    return FinishFolding(x, p, count);
}

#endif  // BRIMA_CRC32_FOLDING

}  // namespace brima
