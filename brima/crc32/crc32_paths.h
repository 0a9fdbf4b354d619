// SPDX-License-Identifier: MIT
// The ways Crc32Update can fold bytes into the register. Each gives exactly the register of
// the byte-wise definition in crc32.h; Crc32Update picks the fastest one the processor can
// run, once, at run time. They are named here so the tests can pin every one of them on
// whatever processor the tests run, and the benchmark can say which one it measured.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#define BRIMA_CRC32_FOLDING 1
#endif

namespace brima {

// One table lookup per byte: the definition itself.
uint32_t Crc32UpdateByTable(const uint8_t* bytes, std::size_t count, uint32_t crc);
// Sixteen bytes per step over sixteen tables; runs anywhere.
uint32_t Crc32UpdateBySlicing(const uint8_t* bytes, std::size_t count, uint32_t crc);

// True when the processor has carry-less multiplication (PCLMULQDQ with SSE4.1).
bool Crc32FoldingAvailable();
// 128-bit carry-less multiplication over whole 16-byte blocks, slicing for the rest. Only to
// be called when Crc32FoldingAvailable().
uint32_t Crc32UpdateByFolding(const uint8_t* bytes, std::size_t count, uint32_t crc);

// True when the processor also has the 256-bit form (VPCLMULQDQ with AVX2).
bool Crc32WideFoldingAvailable();
// 256-bit carry-less multiplication where there are 128 bytes or more, the 128-bit form or
// slicing below that. Only to be called when Crc32WideFoldingAvailable().
uint32_t Crc32UpdateByWideFolding(const uint8_t* bytes, std::size_t count, uint32_t crc);

// The folding kernels behind the two paths above, one instantiation each of the template in
// crc32_folding.h, in files of their own built for their instruction sets. Each takes a
// multiple of 16 bytes, at least four of its registers: 64 bytes for the 128-bit form, 128 for
// the 256-bit one (checked where they are built).
inline constexpr std::size_t CRC32_FOLD_BLOCK = 16;
inline constexpr std::size_t CRC32_FOLD_128_MINIMUM = 4 * 16;
inline constexpr std::size_t CRC32_FOLD_256_MINIMUM = 4 * 32;
uint32_t Crc32Fold128(const uint8_t* bytes, std::size_t count, uint32_t crc);
uint32_t Crc32Fold256(const uint8_t* bytes, std::size_t count, uint32_t crc);

// "wide carry-less multiplication (VPCLMULQDQ)" and so on: the path Crc32Update takes here.
const char* Crc32ChosenPathName();

}  // namespace brima
