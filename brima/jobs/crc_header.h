// SPDX-License-Identifier: MIT
// The optional 12-byte header in front of a compressed stream, and the CRC texts built from it.
//
//   offset 0  header_length  big-endian, 12
//   offset 4  crc_position   big-endian, 9: 1-based position of crc_field in the header
//   offset 8  crc_field      four bytes from the CRC text's four digit pairs
//
// The CRC text is the CRC-32 in upper-case hexadecimal without leading zeros, filled with "0"
// on the right to 8 characters (0x00ABCDEF gives "ABCDEF00"). crc_field holds that text's
// pairs, not the number, so a CRC below 0x10000000 is stored shifted; readers rebuild the same
// text from the data and compare texts. Existing files depend on this exact form.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

namespace brima {

inline constexpr uint32_t CRC_HEADER_LENGTH = 12;
inline constexpr uint32_t CRC_HEADER_CRC_POSITION = 9;
inline constexpr std::array<uint8_t, 12> CRC_HEADER_PLACEHOLDER = {
    0x00, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x09, 0xFF, 0xFF, 0xFF, 0xFF};
// The header words as the stem reports them.
inline constexpr const char* CRC_HEADER_LENGTH_TEXT = "0000000C";
inline constexpr const char* CRC_HEADER_POSITION_TEXT = "00000009";

// "ABCDEF00" form: upper case, left-aligned, zero-filled on the right to 8 characters.
std::string ComputedCrcText(uint32_t crc);
// "abcdef" form: lower case, no leading zeros, no fill ("0" for 0).
std::string LowerCrcText(uint32_t crc);
// The four crc_field bytes for a CRC: the digit pairs of its computed text.
std::array<uint8_t, 4> CrcFieldBytes(uint32_t crc);

// What a reader keeps of a header.
struct CrcHeader {
    int32_t header_length;
    int32_t crc_position;
    std::string crc_text;  // crc_field as 8 upper-case hex digits, in file order
    bool cut_short;        // the file ended inside the header: within its two words, or, in a
                           // header with the written words, within its crc_field
};

// Reads a header from the current position and leaves the stream just behind it. Skipping
// that the words ask for stops at the end of the file; a crc_position below 9 skips nothing;
// bytes past the end of the file read as 0 (the stream behind is then empty).
CrcHeader ReadCrcHeader(std::FILE* source);

// True when the header holds the words that every written header has (12 and 9). A restore
// takes any other header as not this format and writes nothing.
bool HoldsTheWrittenWords(const CrcHeader& header);

}  // namespace brima
