// SPDX-License-Identifier: MIT
// Test-only: reads a stream the compressor wrote, through the reference decoder, into its tokens
// and the bytes they stand for, and reports the first thing about it that the compressor should
// never write (a distance of 1, a copy reaching before the first byte or beyond the dictionary,
// a length-2 copy beyond 256, a length above 516, nonzero padding, bytes after the end code).
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "brima/engine/compress/compress_work.h"
#include "tests/engine/reference/decode_reference.h"

namespace brima::test {

struct Token {
    bool copy = false;
    uint8_t literal = 0;    // when !copy
    uint32_t length = 0;    // when copy
    uint32_t distance = 0;  // when copy: bytes back, 1..4096

    bool operator==(const Token&) const = default;
};

inline Token Lit(uint8_t b) { return Token{false, b, 0, 0}; }
inline Token Copy(uint32_t length, uint32_t distance) { return Token{true, 0, length, distance}; }

inline std::ostream& operator<<(std::ostream& os, const Token& t) {
    if (t.copy) return os << "Copy(" << t.length << "," << t.distance << ")";
    return os << "Lit(0x" << std::hex << static_cast<unsigned>(t.literal) << std::dec << ")";
}

// Literal tokens for the bytes of a text.
inline std::vector<Token> Lits(const std::string& text) {
    std::vector<Token> out;
    for (char c : text) out.push_back(Lit(static_cast<uint8_t>(c)));
    return out;
}

struct DecodedStream {
    std::string error;  // empty when the stream is sound
    uint32_t mode = 0;
    uint32_t dict_bits = 0;
    std::vector<Token> tokens;
    std::vector<std::size_t> token_bits;  // where each token's flag bit lies in the stream
    std::size_t end_bit = 0;              // where the end code's flag bit lies
    std::vector<uint8_t> data;
};

inline DecodedStream DecodeCompressedStream(const std::vector<uint8_t>& stream) {
    constexpr std::size_t HEADER_BITS = 16;
    constexpr std::size_t END_CODE_BITS = 16;
    DecodedStream out;
    const reference::Decoding d = reference::Decode(stream);
    if (d.result != RESULT_OK) {
        out.error = "decoding gives result " + std::to_string(d.result);
        return out;
    }
    out.mode = stream[0];
    out.dict_bits = stream[1];
    const uint32_t dict_size = 1u << (out.dict_bits + 6);
    std::size_t produced = 0;
    for (const reference::DecodedToken& t : d.tokens) {
        if (t.copy) {
            const char* fault = t.length > COMPRESS_LOOKAHEAD       ? "copy longer than 516"
                                : t.distance < 2                    ? "copy at distance 1"
                                : t.distance >= dict_size           ? "copy beyond the dictionary"
                                : t.length == 2 && t.distance > 256 ? "length-2 copy beyond 256"
                                : t.distance > produced             ? "copy before the first byte"
                                                                    : nullptr;
            if (fault != nullptr) {
                out.error =
                    std::string(fault) + " after " + std::to_string(out.tokens.size()) + " tokens";
                return out;
            }
        }
        out.tokens.push_back(t.copy ? Copy(t.length, t.distance) : Lit(t.literal));
        out.token_bits.push_back(HEADER_BITS + t.first_bit);
        produced += t.length;
    }
    out.data = d.output;
    out.end_bit = HEADER_BITS + d.end_bit - END_CODE_BITS;
    // The rest of the last byte is 0 and nothing follows it.
    if (stream.size() != 2 + (d.end_bit + 7) / 8) {
        out.error = "bytes after the end code";
    } else if (d.end_bit % 8 != 0 && (stream.back() >> (d.end_bit % 8)) != 0) {
        out.error = "nonzero padding";
    }
    return out;
}

}  // namespace brima::test
