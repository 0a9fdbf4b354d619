// SPDX-License-Identifier: MIT
// CRC texts and the header reader.
#include "brima/jobs/crc_header.h"

#include <algorithm>
#include <cstdint>

namespace brima {
namespace {

constexpr char UPPER_HEX[] = "0123456789ABCDEF";
constexpr char LOWER_HEX[] = "0123456789abcdef";

// Takes the eight hex digits from the top and drops zeros until the first other digit; later zeros
// stay, so 0x00A0 gives "A0". The shift == 0 test keeps the last digit, so 0 gives "0" and not an
// empty text.
std::string HexWithoutLeadingZeros(uint32_t value, const char* digits) {
    std::string text;
    bool started = false;
    for (int shift = 28; shift >= 0; shift -= 4) {
        unsigned d = (value >> shift) & 0xFu;
        if (d != 0 || started || shift == 0) {
            text.push_back(digits[d]);
            started = true;
        }
    }
    return text;
}

// One header byte; past the end of the file it reads as 0 and *cut_short is set.
unsigned ReadByte(std::FILE* source, bool* cut_short) {
    const int c = std::fgetc(source);
    // fgetc answers EOF for a read error too, so the flag alone does not tell a failed read from
    // the end of the file.
    if (c != EOF) return static_cast<unsigned>(c);
    *cut_short = true;
    return 0;
}

int32_t ReadWord(std::FILE* source, bool* cut_short) {
    uint32_t value = 0;
    // Big-endian: 00 00 00 0C gives 12. The shifting is done unsigned, and a first byte of 80 or
    // more makes the returned word negative.
    for (int i = 0; i < 4; ++i) value = (value << 8) | ReadByte(source, cut_short);
    return static_cast<int32_t>(value);
}

// Moves forward count bytes, or to the end of the file if it is nearer.
void Skip(std::FILE* source, int64_t count) {
    if (count <= 0) return;
    // A seek by zero moves nothing but fails on a pipe, which sends such input to the read loop
    // below.
    if (std::fseek(source, 0, SEEK_CUR) == 0) {
        long here = std::ftell(source);
        if (here >= 0 && std::fseek(source, 0, SEEK_END) == 0) {
            long end = std::ftell(source);
            // Seeking beyond the end can succeed on a file, hence the limit: at 8 with count 100
            // and end 50, the target is 50.
            int64_t target = std::min<int64_t>(static_cast<int64_t>(here) + count, end);
            std::fseek(source, static_cast<long>(target), SEEK_SET);
            return;
        }
    }
    // Not seekable: read and drop, stopping at the end of the input.
    char scratch[4096];
    while (count > 0) {
        std::size_t want = static_cast<std::size_t>(std::min<int64_t>(count, sizeof scratch));
        std::size_t got = std::fread(scratch, 1, want, source);
        if (got == 0) return;
        count -= static_cast<int64_t>(got);
    }
}

}  // namespace

std::string ComputedCrcText(uint32_t crc) {
    std::string text = HexWithoutLeadingZeros(crc, UPPER_HEX);
    // The text has at most 8 digits, so this only ever fills and never cuts.
    text.resize(8, '0');
    return text;
}

std::string LowerCrcText(uint32_t crc) { return HexWithoutLeadingZeros(crc, LOWER_HEX); }

std::array<uint8_t, 4> CrcFieldBytes(uint32_t crc) {
    const std::string text = ComputedCrcText(crc);
    auto nibble = [](char c) -> uint8_t {
        // Holds only for upper-case digits, which ComputedCrcText gives: 'C' becomes 12. For
        // 0x00ABCDEF the field is AB CD EF 00.
        return static_cast<uint8_t>(c <= '9' ? c - '0' : c - 'A' + 10);
    };
    std::array<uint8_t, 4> field{};
    for (std::size_t i = 0; i < 4; ++i)
        field[i] = static_cast<uint8_t>(nibble(text[2 * i]) << 4 | nibble(text[2 * i + 1]));
    return field;
}

CrcHeader ReadCrcHeader(std::FILE* source) {
    CrcHeader header{};
    bool words_cut = false;
    bool field_cut = false;
    header.header_length = ReadWord(source, &words_cut);
    header.crc_position = ReadWord(source, &words_cut);
    int64_t consumed = 8;
    // The position counts from 1, so 9 is the byte right behind the two words. A position of 11
    // skips 2 bytes and makes consumed 10.
    if (header.crc_position > static_cast<int32_t>(CRC_HEADER_CRC_POSITION)) {
        int64_t gap = static_cast<int64_t>(header.crc_position) - CRC_HEADER_CRC_POSITION;
        Skip(source, gap);
        consumed += gap;
    }
    for (int i = 0; i < 4; ++i) {
        const unsigned byte = ReadByte(source, &field_cut);
        header.crc_text.push_back(UPPER_HEX[byte >> 4]);
        header.crc_text.push_back(UPPER_HEX[byte & 0xFu]);
    }
    consumed += 4;
    // A length at or below what was consumed gives a count of zero or less, which Skip ignores, so
    // the stream never moves back.
    Skip(source, static_cast<int64_t>(header.header_length) - consumed);
    // Missing CRC bytes count only behind the words 12 and 9; with other complete words the flag
    // stays false, and the words themselves tell the caller that the header is foreign.
    header.cut_short = words_cut || (HoldsTheWrittenWords(header) && field_cut);
    return header;
}

bool HoldsTheWrittenWords(const CrcHeader& header) {
    return header.header_length == static_cast<int32_t>(CRC_HEADER_LENGTH) &&
           header.crc_position == static_cast<int32_t>(CRC_HEADER_CRC_POSITION);
}

}  // namespace brima
