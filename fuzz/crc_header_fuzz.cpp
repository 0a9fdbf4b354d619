// SPDX-License-Identifier: MIT
// Fuzz target: the CRC header reader (brima::ReadCrcHeader) on any file contents, over a
// seekable stream (fmemopen) and over one that cannot seek (fopencookie without a seek
// function, as a pipe would be), which takes the reader's read-and-drop path.
//
// Input: one control byte (bit 0 set: the stream cannot seek), then the file's bytes.
//
// The reader must never fail, whatever the words say: it reads the two big-endian words, skips
// crc_position - 9 bytes when that is positive, reads the four crc_field bytes, then skips up to
// header_length; every skip stops at the end of the file and a byte past it reads as 0. Checked:
// both words, the CRC text (8 upper-case hex digits of the field bytes) and the exact position
// the stream is left at, against that rule computed here in 64-bit arithmetic.
//
// The CRC texts are checked too, with the field's four bytes taken as a CRC: the computed text
// is the upper-case digits without leading zeros, filled with "0" on the right to 8; the lower
// text is the same digits in lower case without the fill; the field bytes written for a CRC are
// that text's digit pairs, and a header carrying them reads back as that very text.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "brima/jobs/crc_header.h"
#include "fuzz/fuzz_check.h"

namespace {

struct Cookie {
    const uint8_t* data;
    std::size_t size;
    std::size_t pos;
};

ssize_t CookieRead(void* c, char* buf, std::size_t n) {
    auto* k = static_cast<Cookie*>(c);
    const std::size_t got = std::min(n, k->size - k->pos);
    if (got != 0) std::memcpy(buf, k->data + k->pos, got);
    k->pos += got;
    return static_cast<ssize_t>(got);
}

uint8_t ByteAt(const std::vector<uint8_t>& file, int64_t offset) {
    return offset >= 0 && static_cast<std::size_t>(offset) < file.size()
               ? file[static_cast<std::size_t>(offset)]
               : 0;
}

int32_t WordAt(const std::vector<uint8_t>& file, int64_t offset) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | ByteAt(file, offset + i);
    return static_cast<int32_t>(v);
}

std::string ModelDigits(uint32_t crc, const char* hex) {
    std::string digits;
    for (int shift = 28; shift >= 0; shift -= 4) digits += hex[(crc >> shift) & 15];
    const std::size_t first = digits.find_first_not_of('0');
    return first == std::string::npos ? "0" : digits.substr(first);
}

void CheckCrcTexts(uint32_t crc) {
    const std::string computed = brima::ComputedCrcText(crc);
    std::string expected = ModelDigits(crc, "0123456789ABCDEF");
    expected.resize(8, '0');
    FUZZ_CHECK(computed == expected);
    FUZZ_CHECK(brima::LowerCrcText(crc) == ModelDigits(crc, "0123456789abcdef"));

    const std::array<uint8_t, 4> field = brima::CrcFieldBytes(crc);
    std::vector<uint8_t> header = {0, 0, 0, 12, 0, 0, 0, 9, 0, 0, 0, 0};
    std::copy(field.begin(), field.end(), header.begin() + 8);
    std::FILE* f = fmemopen(header.data(), header.size(), "rb");
    FUZZ_CHECK(f != nullptr);
    FUZZ_CHECK(brima::ReadCrcHeader(f).crc_text == computed);
    FUZZ_CHECK(std::fgetc(f) == EOF);
    std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const bool seekable = (data[0] & 1) == 0;
    // An exactly sized copy, so a read past the end of the file is a heap overrun.
    std::vector<uint8_t> file(data + 1, data + size);
    Cookie cookie{file.data(), file.size(), 0};

    std::FILE* f = nullptr;
    if (seekable) {
        f = fmemopen(file.empty() ? nullptr : file.data(), file.size(), "rb");
    } else {
        cookie_io_functions_t io{};
        io.read = CookieRead;
        f = fopencookie(&cookie, "rb", io);
    }
    FUZZ_CHECK(f != nullptr);

    const brima::CrcHeader h = brima::ReadCrcHeader(f);

    const int32_t length = WordAt(file, 0);
    const int32_t position = WordAt(file, 4);
    const int64_t gap = position > 9 ? int64_t{position} - 9 : 0;
    std::string text;
    static constexpr char HEX[] = "0123456789ABCDEF";
    for (int i = 0; i < 4; ++i) {
        const uint8_t b = ByteAt(file, 8 + gap + i);
        text += HEX[b >> 4];
        text += HEX[b & 15];
    }
    const int64_t end =
        std::min<int64_t>(static_cast<int64_t>(file.size()), std::max<int64_t>(12 + gap, length));

    FUZZ_CHECK(h.header_length == length);
    FUZZ_CHECK(h.crc_position == position);
    FUZZ_CHECK(h.crc_text == text);

    // Left just behind the header: what follows is exactly the rest of the file.
    std::vector<uint8_t> rest;
    for (int c; (c = std::fgetc(f)) != EOF;) rest.push_back(static_cast<uint8_t>(c));
    FUZZ_CHECK(rest.size() == file.size() - static_cast<std::size_t>(end));
    FUZZ_CHECK(std::equal(rest.begin(), rest.end(), file.begin() + end));
    std::fclose(f);

    CheckCrcTexts(static_cast<uint32_t>(WordAt(file, 8)));
    return 0;
}
