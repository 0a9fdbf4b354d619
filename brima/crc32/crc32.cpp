// SPDX-License-Identifier: MIT
// Crc32Update and the paths it chooses between: byte-wise table, slicing-by-16, and
// carry-less multiplication on 128-bit or 256-bit registers where the processor has it. The
// choice is made once per process from the processor's feature flags; every path gives the
// same register.
#include "brima/crc32/crc32.h"

#include "brima/crc32/crc32_paths.h"
#include "brima/crc32/crc32_slicing.h"

namespace brima {
namespace {

using Crc32Path = uint32_t (*)(const uint8_t*, std::size_t, uint32_t);

struct ChosenPath {
    Crc32Path update;
    const char* name;
};

ChosenPath ChoosePath() {
    if (Crc32WideFoldingAvailable())
        return {Crc32UpdateByWideFolding, "wide carry-less multiplication (VPCLMULQDQ)"};
    if (Crc32FoldingAvailable())
        return {Crc32UpdateByFolding, "carry-less multiplication (PCLMULQDQ)"};
    return {Crc32UpdateBySlicing, "slicing-by-16"};
}

const ChosenPath& Chosen() {
    static const ChosenPath chosen = ChoosePath();
    return chosen;
}

// Whether the processor has every feature named, checked once per feature set.
#ifdef BRIMA_CRC32_FOLDING
bool HasFoldingFeatures() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
}

bool HasWideFoldingFeatures() {
    __builtin_cpu_init();
    return HasFoldingFeatures() && __builtin_cpu_supports("avx2") &&
           __builtin_cpu_supports("vpclmulqdq");
}
#endif

}  // namespace

uint32_t Crc32UpdateByTable(const uint8_t* bytes, std::size_t count, uint32_t crc) {
    for (std::size_t i = 0; i < count; ++i) crc = Crc32Table[(crc ^ bytes[i]) & 0xFFu] ^ (crc >> 8);
    return crc;
}

uint32_t Crc32UpdateBySlicing(const uint8_t* bytes, std::size_t count, uint32_t crc) {
    return Crc32SliceBy16(bytes, count, crc);
}

bool Crc32FoldingAvailable() {
#ifdef BRIMA_CRC32_FOLDING
    static const bool available = HasFoldingFeatures();
    return available;
#else
    return false;
#endif
}

bool Crc32WideFoldingAvailable() {
#ifdef BRIMA_CRC32_FOLDING
    static const bool available = HasWideFoldingFeatures();
    return available;
#else
    return false;
#endif
}

#ifdef BRIMA_CRC32_FOLDING
namespace {

// The whole 16-byte blocks through a folding kernel when there are enough of them, the rest
// by the next narrower path.
template <uint32_t (*Fold)(const uint8_t*, std::size_t, uint32_t), std::size_t Minimum,
          uint32_t (*Rest)(const uint8_t*, std::size_t, uint32_t)>
uint32_t FoldThen(const uint8_t* bytes, std::size_t count, uint32_t crc) {
    if (count >= Minimum) {
        const std::size_t blocks = count - count % CRC32_FOLD_BLOCK;
        crc = Fold(bytes, blocks, crc);
        bytes += blocks;
        count -= blocks;
    }
    return Rest(bytes, count, crc);
}

}  // namespace

uint32_t Crc32UpdateByFolding(const uint8_t* bytes, std::size_t count, uint32_t crc) {
    return FoldThen<Crc32Fold128, CRC32_FOLD_128_MINIMUM, Crc32SliceBy16>(bytes, count, crc);
}

uint32_t Crc32UpdateByWideFolding(const uint8_t* bytes, std::size_t count, uint32_t crc) {
    return FoldThen<Crc32Fold256, CRC32_FOLD_256_MINIMUM, Crc32UpdateByFolding>(bytes, count, crc);
}
#else
// Never chosen here (no carry-less multiplication); the plain path stands in.
uint32_t Crc32UpdateByFolding(const uint8_t* bytes, std::size_t count, uint32_t crc) {
    return Crc32SliceBy16(bytes, count, crc);
}

uint32_t Crc32UpdateByWideFolding(const uint8_t* bytes, std::size_t count, uint32_t crc) {
    return Crc32SliceBy16(bytes, count, crc);
}
#endif

const char* Crc32ChosenPathName() { return Chosen().name; }

uint32_t Crc32Update(const uint8_t* bytes, std::size_t count, uint32_t crc) {
    return Chosen().update(bytes, count, crc);
}

}  // namespace brima
