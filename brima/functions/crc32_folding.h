// CRC-32 by carry-less multiplication (PCLMULQDQ), for processors that have it.
//
// The register is the remainder of the message times x^32 modulo the polynomial, so a 128-bit
// block of message that lies n bits ahead of the end can be replaced by its two 64-bit halves
// multiplied by x^n mod P: four blocks in flight are folded 64 bytes forward at a time, merged
// into one, and the last 128 bits are cut to 32 by two more folds and a Barrett reduction.
// Every multiplier below is computed at compile time from the polynomial in crc32.h, and
// checked against the values published with the method.
#pragma once

#include <cstddef>
#include <cstdint>

#include "brima/functions/crc32.h"

#if defined(__x86_64__) || defined(__i386__)
#define BRIMA_CRC32_FOLDING 1
#include <immintrin.h>
#endif

namespace brima {

constexpr uint32_t Reflect32(uint32_t v) {
    uint32_t r = 0;
    for (int i = 0; i < 32; ++i)
        if ((v >> i) & 1u) r |= 1u << (31 - i);
    return r;
}

// The polynomial with x^31 in the top bit (0x04C11DB7), the order used for the arithmetic.
inline constexpr uint32_t CRC32_POLYNOMIAL_FORWARD = Reflect32(CRC32_POLYNOMIAL);

// x^n mod P.
constexpr uint32_t PowerOfXModPolynomial(unsigned n) {
    uint32_t r = 1;
    for (unsigned i = 0; i < n; ++i) r = (r & 0x80000000u) ? (r << 1) ^ CRC32_POLYNOMIAL_FORWARD : r << 1;
    return r;
}

// The multiplier that moves a 64-bit half n bits forward, in the register's reflected order
// (the extra factor x makes up for the product of two reflected values coming out one bit low).
constexpr uint64_t FoldMultiplier(unsigned n) {
    return uint64_t{Reflect32(PowerOfXModPolynomial(n))} << 1;
}

// floor(x^64 / P), reflected over its 33 bits: the Barrett quotient estimate.
constexpr uint64_t BarrettQuotient() {
    const uint64_t p = (uint64_t{1} << 32) | CRC32_POLYNOMIAL_FORWARD;
    // Long division of x^64 by p: the dividend's low 64 bits, with the x^64 term implicit.
    uint64_t rem = 0, quotient = 0;
    for (int bit = 64; bit >= 0; --bit) {
        rem = (rem << 1) | (bit == 64 ? 1u : 0u);
        if (rem & (uint64_t{1} << 32)) {
            rem ^= p;
            quotient |= uint64_t{1} << bit;
        }
    }
    uint64_t reflected = 0;
    for (int i = 0; i < 33; ++i)
        if ((quotient >> i) & 1u) reflected |= uint64_t{1} << (32 - i);
    return reflected;
}

inline constexpr uint64_t CRC32_FOLD_512_HIGH = FoldMultiplier(4 * 128 + 32);
inline constexpr uint64_t CRC32_FOLD_512_LOW = FoldMultiplier(4 * 128 - 32);
inline constexpr uint64_t CRC32_FOLD_128_HIGH = FoldMultiplier(128 + 32);
inline constexpr uint64_t CRC32_FOLD_128_LOW = FoldMultiplier(128 - 32);
inline constexpr uint64_t CRC32_FOLD_64 = FoldMultiplier(64);
inline constexpr uint64_t CRC32_BARRETT_POLYNOMIAL = (uint64_t{CRC32_POLYNOMIAL} << 1) | 1u;
inline constexpr uint64_t CRC32_BARRETT_QUOTIENT = BarrettQuotient();

static_assert(CRC32_POLYNOMIAL_FORWARD == 0x04C11DB7u);
static_assert(CRC32_FOLD_512_HIGH == 0x154442BD4u && CRC32_FOLD_512_LOW == 0x1C6E41596u);
static_assert(CRC32_FOLD_128_HIGH == 0x1751997D0u && CRC32_FOLD_128_LOW == 0x0CCAA009Eu);
static_assert(CRC32_FOLD_64 == 0x163CD6124u);
static_assert(CRC32_BARRETT_POLYNOMIAL == 0x1DB710641u && CRC32_BARRETT_QUOTIENT == 0x1F7011641u);

// The folding needs at least four blocks of 16 bytes and takes whole blocks only.
inline constexpr std::size_t CRC32_FOLD_BLOCK = 16;
inline constexpr std::size_t CRC32_FOLD_MINIMUM = 4 * CRC32_FOLD_BLOCK;

#ifdef BRIMA_CRC32_FOLDING

#define BRIMA_CRC32_FOLDING_TARGET __attribute__((target("pclmul,sse4.1")))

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

// Folds count bytes into the register; count is a multiple of 16, at least 64.
BRIMA_CRC32_FOLDING_TARGET inline uint32_t Crc32FoldBlocks(const uint8_t* p, std::size_t count,
                                                           uint32_t crc) {
    const __m128i k512 = _mm_set_epi64x(static_cast<long long>(CRC32_FOLD_512_LOW),
                                        static_cast<long long>(CRC32_FOLD_512_HIGH));
    const __m128i k128 = _mm_set_epi64x(static_cast<long long>(CRC32_FOLD_128_LOW),
                                        static_cast<long long>(CRC32_FOLD_128_HIGH));
    const __m128i k64 = _mm_set_epi64x(0, static_cast<long long>(CRC32_FOLD_64));
    const __m128i barrett = _mm_set_epi64x(static_cast<long long>(CRC32_BARRETT_QUOTIENT),
                                           static_cast<long long>(CRC32_BARRETT_POLYNOMIAL));
    const __m128i low32 = _mm_set_epi32(0, 0, 0, -1);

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
    for (; count >= CRC32_FOLD_BLOCK; p += CRC32_FOLD_BLOCK, count -= CRC32_FOLD_BLOCK)
        x0 = FoldInto(x0, k128, LoadBlock(p));

    // 128 bits to 96, then to 64.
    x0 = _mm_xor_si128(_mm_clmulepi64_si128(x0, k128, 0x10), _mm_srli_si128(x0, 8));
    x0 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x0, low32), k64, 0x00),
                       _mm_srli_si128(x0, 4));
    // Barrett: quotient estimate from the low word, times the polynomial, cancels all but 32 bits.
    __m128i t = _mm_clmulepi64_si128(_mm_and_si128(x0, low32), barrett, 0x10);
    t = _mm_clmulepi64_si128(_mm_and_si128(t, low32), barrett, 0x00);
    return static_cast<uint32_t>(_mm_extract_epi32(_mm_xor_si128(x0, t), 1));
}

#endif  // BRIMA_CRC32_FOLDING

}  // namespace brima
