// SPDX-License-Identifier: MIT
// The multipliers of the carry-less CRC-32 folding, computed at compile time from the
// polynomial in crc32.h.
//
// The register is the remainder of the message times x^32 modulo the polynomial P, so a 128-bit
// block that lies D bits ahead of where it is to be added in can be replaced by its low 64-bit
// half times x^(D+32) mod P plus its high half times x^(D-32) mod P. Folding four 16-byte
// blocks at a time is D = 512, four 32-byte pairs at a time D = 1024, one pair onto the next
// D = 256, one block onto the next D = 128. The last 128 bits are cut to 32 by two more folds
// and a Barrett reduction. The values that are published with the method are checked here.
#pragma once

#include <cstdint>

#include "brima/crc32/crc32.h"

namespace brima {

consteval uint32_t Reflect32(uint32_t v) {
    uint32_t r = 0;
    for (int i = 0; i < 32; ++i)
        if ((v >> i) & 1u) r |= 1u << (31 - i);
    return r;
}

// The polynomial with x^31 in the top bit (0x04C11DB7), the order used for the arithmetic.
inline constexpr uint32_t CRC32_POLYNOMIAL_FORWARD = Reflect32(CRC32_POLYNOMIAL);

// x^n mod P. These functions run only in constant expressions, so no copy of them is built
// for a folding kernel's instruction set.
consteval uint32_t PowerOfXModPolynomial(unsigned n) {
    uint32_t r = 1;
    for (unsigned i = 0; i < n; ++i)
        r = (r & 0x80000000u) ? (r << 1) ^ CRC32_POLYNOMIAL_FORWARD : r << 1;
    return r;
}

// x^n mod P in the register's reflected order; the extra factor x makes up for the product of
// two reflected values coming out one bit low.
consteval uint64_t FoldMultiplier(unsigned n) {
    return uint64_t{Reflect32(PowerOfXModPolynomial(n))} << 1;
}

// floor(x^64 / P), reflected over its 33 bits: the Barrett quotient estimate.
consteval uint64_t BarrettQuotient() {
    const uint64_t p = (uint64_t{1} << 32) | CRC32_POLYNOMIAL_FORWARD;
    uint64_t rem = 0, quotient = 0;
    for (int bit = 64; bit >= 0; --bit) {  // long division of x^64, one dividend bit at a time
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

// The pair of multipliers that folds a 128-bit block D bits forward.
struct FoldPair {
    uint64_t low_half;   // x^(D+32) mod P, for bits 0..63 of the block
    uint64_t high_half;  // x^(D-32) mod P, for bits 64..127
};

consteval FoldPair FoldPairFor(unsigned distance_bits) {
    return {FoldMultiplier(distance_bits + 32), FoldMultiplier(distance_bits - 32)};
}

// The ones published with the method, for the checks below.
inline constexpr FoldPair CRC32_FOLD_512 = FoldPairFor(512);
inline constexpr FoldPair CRC32_FOLD_128 = FoldPairFor(128);
inline constexpr uint64_t CRC32_FOLD_64 = FoldMultiplier(64);
inline constexpr uint64_t CRC32_BARRETT_POLYNOMIAL = (uint64_t{CRC32_POLYNOMIAL} << 1) | 1u;
inline constexpr uint64_t CRC32_BARRETT_QUOTIENT = BarrettQuotient();

static_assert(CRC32_POLYNOMIAL_FORWARD == 0x04C11DB7u);
static_assert(CRC32_FOLD_512.low_half == 0x154442BD4u && CRC32_FOLD_512.high_half == 0x1C6E41596u);
static_assert(CRC32_FOLD_128.low_half == 0x1751997D0u && CRC32_FOLD_128.high_half == 0x0CCAA009Eu);
static_assert(CRC32_FOLD_64 == 0x163CD6124u);
static_assert(CRC32_BARRETT_POLYNOMIAL == 0x1DB710641u && CRC32_BARRETT_QUOTIENT == 0x1F7011641u);

}  // namespace brima
