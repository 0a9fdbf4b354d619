// Crc32Update and the paths it chooses between: byte-wise table, slicing-by-16, and
// carry-less multiplication where the processor has it. The choice is made once per process
// from the processor's feature flags; every path gives the same register.
#include "brima/functions/crc32.h"

#include "brima/functions/crc32_folding.h"
#include "brima/functions/crc32_paths.h"
#include "brima/functions/crc32_slicing.h"

namespace brima {

uint32_t Crc32UpdateByTable(const uint8_t* bytes, std::size_t count, uint32_t crc) {
    for (std::size_t i = 0; i < count; ++i) crc = Crc32Table[(crc ^ bytes[i]) & 0xFFu] ^ (crc >> 8);
    return crc;
}

uint32_t Crc32UpdateBySlicing(const uint8_t* bytes, std::size_t count, uint32_t crc) {
    return Crc32SliceBy16(bytes, count, crc);
}

bool Crc32FoldingAvailable() {
#ifdef BRIMA_CRC32_FOLDING
    static const bool available = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    }();
    return available;
#else
    return false;
#endif
}

uint32_t Crc32UpdateByFolding(const uint8_t* bytes, std::size_t count, uint32_t crc) {
#ifdef BRIMA_CRC32_FOLDING
    if (count >= CRC32_FOLD_MINIMUM) {
        const std::size_t blocks = count - count % CRC32_FOLD_BLOCK;
        crc = Crc32FoldBlocks(bytes, blocks, crc);
        bytes += blocks;
        count -= blocks;
    }
#endif
    return Crc32SliceBy16(bytes, count, crc);
}

uint32_t Crc32Update(const uint8_t* bytes, std::size_t count, uint32_t crc) {
    return Crc32FoldingAvailable() ? Crc32UpdateByFolding(bytes, count, crc)
                                   : Crc32UpdateBySlicing(bytes, count, crc);
}

}  // namespace brima
