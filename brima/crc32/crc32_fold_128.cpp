// SPDX-License-Identifier: MIT
// The 128-bit instantiation of the CRC-32 folding (PCLMULQDQ with SSE4.1); this file alone is
// built for that instruction set, and runs only after the feature check in crc32.cpp.
#include "brima/crc32/crc32_paths.h"

#if defined(__x86_64__) || defined(__i386__)
#include "brima/crc32/crc32_folding.h"

namespace brima {

static_assert(FoldMinimum<Lanes128> == CRC32_FOLD_128_MINIMUM);
static_assert(Lanes128::BYTES % CRC32_FOLD_BLOCK == 0);

uint32_t Crc32Fold128(const uint8_t* bytes, std::size_t count, uint32_t crc) {
    return FoldBlocks<Lanes128>(bytes, count, crc);
}

}  // namespace brima
#endif
