// SPDX-License-Identifier: MIT
// Fuzz target: TALVENOR's data-line coder (talvenor::DecodeLine, talvenor::EncodeLine).
//
// Input: one control byte, then the payload. Control bit 0 clear: the payload is one line as
// the reader hands it over (any bytes, CR and LF included, up to what the line buffer keeps).
// Set: the payload's first bytes (at most 45) are one line of data to encode.
//
// Decoding writes into an exactly sized heap block of 63 bytes, the most a length character can
// ask for, and must match the rule computed here: the count is the first character's value
// ((c - 32) AND 63), the data characters run from the second one to the first CR or LF, a
// missing character counts as 0, and bytes come three from every four characters. Encoding
// writes into a block of exactly 1 + 4n/3 (rounded up) characters, all between 32 and 95, the
// first 32 + n, and decoding them gives the bytes back.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "tests/common/guarded_buffer.h"
#include "talvenor/uu_format.h"

namespace {

unsigned Value(unsigned char c) { return (c - 32u) & 63u; }

std::vector<uint8_t> ModelDecode(std::string_view line) {
    if (line.empty()) return {};
    const std::size_t count = Value(static_cast<unsigned char>(line[0]));
    std::size_t end = 1;
    while (end < line.size() && line[end] != '\r' && line[end] != '\n') ++end;
    auto v = [&](std::size_t k) {
        return 1 + k < end ? Value(static_cast<unsigned char>(line[1 + k])) : 0u;
    };
    std::vector<uint8_t> bytes;
    for (std::size_t g = 0; bytes.size() < count; g += 4) {
        const unsigned a = v(g), b = v(g + 1), c = v(g + 2), d = v(g + 3);
        const uint8_t three[3] = {static_cast<uint8_t>(a << 2 | b >> 4),
                                  static_cast<uint8_t>(b << 4 | c >> 2),
                                  static_cast<uint8_t>(c << 6 | d)};
        for (uint8_t x : three)
            if (bytes.size() < count) bytes.push_back(x);
    }
    return bytes;
}

void FuzzDecode(std::string_view line) {
    auto out = std::make_unique<uint8_t[]>(talvenor::MAX_DECODED_BYTES);
    const std::size_t n = talvenor::DecodeLine(line, out.get());
    const std::vector<uint8_t> expected = ModelDecode(line);
    FUZZ_CHECK(n == expected.size());
    FUZZ_CHECK(std::equal(expected.begin(), expected.end(), out.get()));
}

void FuzzEncode(const uint8_t* bytes, std::size_t count) {
    count = std::min(count, talvenor::LINE_BYTES);
    const std::size_t chars = 1 + (4 * count + 2) / 3;
    FUZZ_CHECK(chars <= talvenor::ENCODED_LINE_CHARS);
    auto text = std::make_unique<char[]>(chars);
    const std::size_t written = talvenor::EncodeLine(bytes, count, text.get());
    FUZZ_CHECK(written == chars);
    FUZZ_CHECK(text[0] == static_cast<char>(32 + count));
    for (std::size_t i = 0; i < written; ++i) FUZZ_CHECK(text[i] >= 32 && text[i] <= 95);
    auto back = std::make_unique<uint8_t[]>(talvenor::MAX_DECODED_BYTES);
    FUZZ_CHECK(talvenor::DecodeLine(std::string_view(text.get(), written), back.get()) == count);
    FUZZ_CHECK(std::equal(bytes, bytes + count, back.get()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // A copy that ends at a protected page, so reading past the payload stops the run.
    static std::unique_ptr<brima::test::GuardedBuffer> area;
    const bool decode = (data[0] & 1) == 0;
    const std::size_t n = decode ? std::min(size - 1, talvenor::MAX_LINE_KEPT) : size - 1;
    uint8_t* const payload = brima::test::GuardedTail(area, n);
    if (n != 0) std::memcpy(payload, data + 1, n);
    if (decode) {
        FuzzDecode(std::string_view(reinterpret_cast<const char*>(payload), n));
    } else {
        FuzzEncode(payload, n);
    }
    return 0;
}
