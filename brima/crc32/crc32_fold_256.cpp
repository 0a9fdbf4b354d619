// SPDX-License-Identifier: MIT
// The 256-bit instantiation of the CRC-32 folding (VPCLMULQDQ with AVX2): a register holds two
// 16-byte blocks, folded side by side; the last one's two blocks are merged into one for the
// 128-bit reduction. This file alone is built for that instruction set, and runs only after
// the feature check in crc32.cpp.
#include "brima/crc32/crc32_paths.h"

#if defined(__x86_64__) || defined(__i386__)
#include "brima/crc32/crc32_folding.h"

namespace brima {
namespace {

struct Lanes256 {
    using Register = __m256i;
    static constexpr std::size_t BYTES = 32;

    static Register Load(const uint8_t* p) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    }
    static Register Multipliers(const FoldPair& pair) {
        const auto low = static_cast<long long>(pair.low_half);
        const auto high = static_cast<long long>(pair.high_half);
        return _mm256_set_epi64x(high, low, high, low);
    }
    static Register Fold(Register x, Register k, Register next) {
        return _mm256_xor_si256(_mm256_xor_si256(_mm256_clmulepi64_epi128(x, k, 0x00),
                                                 _mm256_clmulepi64_epi128(x, k, 0x11)),
                                next);
    }
    static Register AddRegister(Register x, uint32_t crc) {
        return _mm256_xor_si256(x,
                                _mm256_zextsi128_si256(_mm_cvtsi32_si128(static_cast<int>(crc))));
    }
    // The earlier block of the register folded onto the later one.
    static __m128i ToBlock(Register x) {
        constexpr FoldPair one_block = FoldPairFor(8 * CRC32_FOLD_BLOCK);
        return Lanes128::Fold(_mm256_castsi256_si128(x), Lanes128::Multipliers(one_block),
                              _mm256_extracti128_si256(x, 1));
    }
};

}  // namespace

static_assert(FoldMinimum<Lanes256> == CRC32_FOLD_256_MINIMUM);
static_assert(Lanes256::BYTES % CRC32_FOLD_BLOCK == 0);

uint32_t Crc32Fold256(const uint8_t* bytes, std::size_t count, uint32_t crc) {
    return FoldBlocks<Lanes256>(bytes, count, crc);
}

}  // namespace brima
#endif
