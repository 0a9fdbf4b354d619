// Byte-at-a-time CRC-32 over the standard table.
#include "brima/functions/crc32.h"

namespace brima {

uint32_t Crc32Update(const uint8_t* bytes, std::size_t count, uint32_t crc) {
    for (std::size_t i = 0; i < count; ++i) crc = Crc32Table[(crc ^ bytes[i]) & 0xFFu] ^ (crc >> 8);
    return crc;
}

}  // namespace brima
