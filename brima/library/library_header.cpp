// SPDX-License-Identifier: MIT
// The C library's view of the 12-byte CRC header: written and checked in memory, from the
// same layout and CRC-field rule as the REXX functions' header (crc_header.h), so a file
// made by a C program and one made by PKCompressFile are the same bytes.
//
// Only the header that PKCompressFile writes is taken (words 12 and 9): other words are not
// this format, as PKDecompressFile also refuses them.
#include <algorithm>
#include <cstring>

#include "brima/jobs/crc_header.h"
#include "brima/library/brimaengine.h"

static_assert(BRIMA_HEADER_SIZE == brima::CRC_HEADER_LENGTH);

namespace {
constexpr size_t CRC_FIELD_OFFSET = brima::CRC_HEADER_CRC_POSITION - 1;
constexpr size_t CRC_FIELD_SIZE = 4;
}  // namespace

extern "C" {

void brima_header_write(uint32_t crc, uint8_t header[BRIMA_HEADER_SIZE]) {
    if (header == nullptr) return;
    std::copy(brima::CRC_HEADER_PLACEHOLDER.begin(), brima::CRC_HEADER_PLACEHOLDER.end(), header);
    const auto field = brima::CrcFieldBytes(crc);
    std::copy(field.begin(), field.end(), header + CRC_FIELD_OFFSET);
}

int brima_header_parse(const void* data, size_t size, uint8_t crc_field[4]) {
    if (data == nullptr) return BRIMA_BAD_ARGUMENT;
    if (size < BRIMA_HEADER_SIZE) return BRIMA_SHORT_INPUT;
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (std::memcmp(bytes, brima::CRC_HEADER_PLACEHOLDER.data(), CRC_FIELD_OFFSET) != 0) {
        return BRIMA_BAD_HEADER;
    }
    // memmove: crc_field may lie inside data.
    if (crc_field != nullptr) std::memmove(crc_field, bytes + CRC_FIELD_OFFSET, CRC_FIELD_SIZE);
    return BRIMA_OK;
}

int brima_header_check(const void* data, size_t size, uint32_t crc) {
    uint8_t stored[CRC_FIELD_SIZE];
    const int parsed = brima_header_parse(data, size, stored);
    if (parsed != BRIMA_OK) return parsed;
    const auto expected = brima::CrcFieldBytes(crc);
    return std::equal(expected.begin(), expected.end(), stored) ? BRIMA_OK : BRIMA_CRC_MISMATCH;
}

}  // extern "C"
