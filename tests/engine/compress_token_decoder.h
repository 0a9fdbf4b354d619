// Test-only reader of compressed streams: turns a whole stream into its tokens and the bytes
// they stand for, bit by bit against the fixed code tables, and reports the first thing about
// the stream that the compressor should never write (a distance of 1, a copy reaching before
// the first byte or beyond the dictionary, a length-2 copy beyond 256, a length above 516,
// nonzero padding, bytes after the end code).
//
// It is deliberately naive (codes matched one bit at a time by scanning the tables), so it
// shares no decoding shortcut with the engine and can judge the compressor on its own.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "brima/engine/code_tables.h"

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

namespace detail {

class BitReader {
public:
    BitReader(const std::vector<uint8_t>& bytes, std::size_t first)
        : bytes_(bytes), bit_(first * 8) {}
    std::optional<uint32_t> Bit() {
        if (bit_ / 8 >= bytes_.size()) return std::nullopt;
        const uint32_t b = (bytes_[bit_ / 8] >> (bit_ % 8)) & 1u;
        ++bit_;
        return b;
    }
    std::optional<uint32_t> Field(unsigned n) {
        uint32_t v = 0;
        for (unsigned k = 0; k < n; ++k) {
            auto b = Bit();
            if (!b) return std::nullopt;
            v |= *b << k;
        }
        return v;
    }
    std::size_t bit() const { return bit_; }

private:
    const std::vector<uint8_t>& bytes_;
    std::size_t bit_;
};

// Reads one code of a prefix code given by its lengths and bit-0-first values.
template <typename Code, std::size_t N>
std::optional<uint32_t> ReadCode(BitReader& in, const std::array<uint8_t, N>& lengths,
                                 const std::array<Code, N>& codes) {
    uint32_t value = 0;
    for (unsigned n = 1; n <= 16; ++n) {
        auto b = in.Bit();
        if (!b) return std::nullopt;
        value |= *b << (n - 1);
        for (std::size_t s = 0; s < N; ++s)
            if (lengths[s] == n && codes[s] == value) return static_cast<uint32_t>(s);
    }
    return std::nullopt;
}

}  // namespace detail

inline DecodedStream DecodeCompressedStream(const std::vector<uint8_t>& stream) {
    DecodedStream out;
    if (stream.size() < 4) {
        out.error = "stream shorter than 4 bytes";
        return out;
    }
    out.mode = stream[0];
    out.dict_bits = stream[1];
    if (out.mode > 1) out.error = "bad mode byte";
    if (out.dict_bits < 4 || out.dict_bits > 6) out.error = "bad dictionary-size byte";
    if (!out.error.empty()) return out;
    const uint32_t dict_size = 1u << (out.dict_bits + 6);
    detail::BitReader in(stream, 2);
    auto fail = [&out](const std::string& why) {
        out.error = why + " after " + std::to_string(out.tokens.size()) + " tokens";
        return out;
    };
    for (;;) {
        const std::size_t token_bit = in.bit();
        auto flag = in.Bit();
        if (!flag) return fail("stream ends without end code");
        if (*flag == 0) {
            std::optional<uint32_t> b = out.mode == 1
                                            ? detail::ReadCode(in, LiteralCodeLength, LiteralCode)
                                            : in.Field(8);
            if (!b) return fail("stream ends inside a literal");
            out.tokens.push_back(Lit(static_cast<uint8_t>(*b)));
            out.token_bits.push_back(token_bit);
            out.data.push_back(static_cast<uint8_t>(*b));
            continue;
        }
        auto group = detail::ReadCode(in, LengthCodeLength, LengthCode);
        if (!group) return fail("stream ends inside a length code");
        auto extra = in.Field(LengthExtraBits[*group]);
        if (!extra) return fail("stream ends inside extra length bits");
        if (*group == END_GROUP && *extra == END_EXTRA) {
            out.end_bit = token_bit;
            break;
        }
        const uint32_t length = LengthBase[*group] + *extra + 2;
        auto high = detail::ReadCode(in, DistanceCodeLength, DistanceCode);
        if (!high) return fail("stream ends inside a distance code");
        const unsigned low_bits = length == 2 ? 2 : out.dict_bits;
        auto low = in.Field(low_bits);
        if (!low) return fail("stream ends inside low distance bits");
        const uint32_t distance = ((*high << low_bits) | *low) + 1;
        if (length > 516) return fail("copy longer than 516");
        if (distance < 2) return fail("copy at distance 1");
        if (distance >= dict_size) return fail("copy beyond the dictionary");
        if (length == 2 && distance > 256) return fail("length-2 copy beyond 256");
        if (distance > out.data.size()) return fail("copy before the first byte");
        out.tokens.push_back(Copy(length, distance));
        out.token_bits.push_back(token_bit);
        for (uint32_t k = 0; k < length; ++k)
            out.data.push_back(out.data[out.data.size() - distance]);
    }
    // The rest of the last byte is 0 and nothing follows it.
    while (in.bit() % 8 != 0) {
        if (*in.Bit() != 0) return fail("nonzero padding");
    }
    if (in.bit() / 8 != stream.size()) return fail("bytes after the end code");
    return out;
}

}  // namespace brima::test
