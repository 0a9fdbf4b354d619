// SPDX-License-Identifier: MIT
// Test-only reference decoder, read off the format's description and nothing else.
//
// The stream: a mode byte (0 binary, 1 text), a dictionary-size byte (4, 5 or 6 low distance
// bits sent plain), then bits packed from bit 0 of each byte up. A token starts with a flag:
// 0 a literal (8 plain bits, or in text mode the byte's literal code), 1 a copy: the length
// group's code, the group's extra bits, the distance's high part by its code, then its low
// part plain (2 bits for a copy of 2, else the dictionary-size byte's count). Group 15 with
// all 8 extra bits set is the end code. The codes are those of format_codes.h.
//
// How far a decoder gets in an input that ends early follows from how it reads: it keeps the
// 8 bits after those it has used in view, so a token stands only when 8 more bits of input
// follow it; the end code alone needs only its own 16 bits. Copies reaching before the first
// output byte read zero bytes (the format leaves those bytes open; this is the engine's
// choice).
#include "tests/engine/reference/decode_reference.h"

#include <optional>

#include "tests/engine/reference/format_codes.h"

namespace brima::reference {
namespace {

constexpr std::size_t LOOK_AHEAD_BITS = 8;
constexpr std::size_t FIRST_READ_AT_LEAST = 4;

// The bit stream, read one bit at a time; reading past its end gives nothing.
class BitStream {
public:
    BitStream(const uint8_t* bytes, std::size_t count) : bytes_(bytes), bits_(count * 8) {}

    std::optional<uint32_t> Bit() {
        if (next_ >= bits_) return std::nullopt;
        const uint32_t b = (bytes_[next_ / 8] >> (next_ % 8)) & 1u;
        ++next_;
        return b;
    }
    std::optional<uint32_t> Plain(unsigned n) {
        uint32_t v = 0;
        for (unsigned k = 0; k < n; ++k) {
            const auto b = Bit();
            if (!b) return std::nullopt;
            v |= *b << k;
        }
        return v;
    }
    // The symbol whose code the next bits are, trying one more bit at a time.
    template <std::size_t N>
    std::optional<unsigned> Symbol(const PrefixCode<N>& code) {
        uint32_t v = 0;
        for (unsigned n = 1; n <= PrefixCode<N>::LONGEST; ++n) {
            const auto b = Bit();
            if (!b) return std::nullopt;
            v |= *b << (n - 1);
            if (code.owner[n][v] >= 0) return static_cast<unsigned>(code.owner[n][v]);
        }
        return std::nullopt;
    }
    std::size_t position() const { return next_; }
    std::size_t size() const { return bits_; }

private:
    const uint8_t* bytes_;
    std::size_t bits_;
    std::size_t next_ = 0;
};

// Input bytes a decoder has looked at once it has used `bits` bits of the bit stream and holds
// the next 8 in view: the two header bytes and every byte those bits touch.
std::size_t BytesSeen(std::size_t bits) { return 2 + (bits + LOOK_AHEAD_BITS + 7) / 8; }

}  // namespace

Decoding Decode(const uint8_t* data, std::size_t size, std::size_t first_read) {
    Decoding d;
    if (first_read > size) first_read = size;
    if (first_read < FIRST_READ_AT_LEAST) {
        d.result = RESULT_SHORT_INPUT;
        return d;
    }
    const uint8_t mode = data[0];
    const unsigned dict_bits = data[1];
    if (dict_bits < 4 || dict_bits > 6) {
        d.result = RESULT_BAD_DICTIONARY_SIZE;
        return d;
    }
    if (mode != MODE_BINARY && mode != MODE_TEXT) {
        d.result = RESULT_BAD_MODE;
        return d;
    }
    BitStream in(data + 2, size - 2);
    for (;;) {
        DecodedToken t;
        t.first_bit = in.position();
        const auto flag = in.Bit();
        if (!flag) break;
        if (*flag == 0) {
            const auto b = mode == MODE_TEXT ? in.Symbol(TextLiteralCode()) : in.Plain(8);
            if (!b) break;
            t.literal = static_cast<uint8_t>(*b);
        } else {
            const auto group = in.Symbol(CopyLengthCode());
            if (!group) break;
            const auto extra = in.Plain(GroupExtraBits(*group));
            if (!extra) break;
            if (*group == END_GROUP && *extra == END_EXTRA) {
                d.end_bit = in.position();
                d.bytes_wanted = BytesSeen(d.end_bit);
                return d;  // RESULT_OK
            }
            t.copy = true;
            t.length = GroupFirstLength(*group) + *extra;
            const unsigned low_bits = t.length == SHORTEST_COPY ? SHORT_COPY_LOW_BITS : dict_bits;
            const auto high = in.Symbol(DistanceHighCode());
            if (!high) break;
            const auto low = in.Plain(low_bits);
            if (!low) break;
            t.distance = ((*high << low_bits) | *low) + 1;
        }
        // The token stands only with the 8 bits after it in the input.
        if (in.position() + LOOK_AHEAD_BITS > in.size()) break;
        t.bytes_seen = BytesSeen(in.position());
        if (t.copy) {
            for (uint32_t k = 0; k < t.length; ++k) {
                const std::size_t n = d.output.size();
                d.output.push_back(n >= t.distance ? d.output[n - t.distance] : 0);
            }
        } else {
            d.output.push_back(t.literal);
        }
        d.tokens.push_back(t);
    }
    d.result = RESULT_TRUNCATED;
    d.bytes_wanted = size + 1;
    return d;
}

}  // namespace brima::reference
