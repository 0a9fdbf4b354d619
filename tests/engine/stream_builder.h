// SPDX-License-Identifier: MIT
// Test-only writer of compressed streams, bit by bit, with the references' code tables
// (reference/format_codes.h), so a stream built here does not take the engine's word for a code.
//
// BitWriter packs fields least significant bit first. The Put* functions emit one token each
// (a literal in either mode, a copy of a length and distance under a dictionary-size byte,
// the end code). StreamBuilder adds the two header bytes and keeps a model of the output the
// stream decodes to, with the history before the first output byte reading as zero bytes.
// Nothing here checks more than the format demands: a builder may write any mode or
// dictionary-size byte, and raw bits, to make malformed streams.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

#include "brima/engine/brima_engine.h"
#include "tests/engine/reference/format_codes.h"

namespace brima::test {

class BitWriter {
public:
    // Appends the n low bits of value (n from 0 to 32), bit 0 first.
    void Put(uint32_t value, unsigned n) {
        for (unsigned b = 0; b < n; ++b) {
            if (bits_ % 8 == 0) bytes_.push_back(0);
            if ((value >> b) & 1u) bytes_.back() |= static_cast<uint8_t>(1u << (bits_ % 8));
            ++bits_;
        }
    }
    // Completes the current byte with zero bits.
    void PadToByte() { bits_ = bytes_.size() * 8; }
    void PutByte(uint8_t b) {
        PadToByte();
        bytes_.push_back(b);
        bits_ += 8;
    }
    std::size_t bit_count() const { return bits_; }
    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
    std::size_t bits_ = 0;
};

// Length group i of a copy length (2..518); the extra value is length - GroupFirstLength(i).
inline unsigned LengthGroupOf(uint32_t length) {
    if (length < 2 || length > 518) throw std::invalid_argument("copy length outside 2..518");
    unsigned i = reference::END_GROUP;
    while (reference::GroupFirstLength(i) > length) --i;
    return i;
}

// Number of low distance bits sent plain for a copy of this length.
inline unsigned LowDistanceBits(uint32_t length, unsigned dict_bits) {
    return length == 2 ? 2u : dict_bits;
}

// Longest distance a copy of this length can carry.
inline uint32_t MaxDistance(uint32_t length, unsigned dict_bits) {
    return 64u << LowDistanceBits(length, dict_bits);
}

inline void PutLiteral(BitWriter& w, uint32_t mode, uint8_t b) {
    w.Put(0, 1);
    if (mode == MODE_TEXT)
        w.Put(reference::TextLiteralCode().value[b], reference::TextLiteralCode().length[b]);
    else
        w.Put(b, 8);
}

// The length fields of a copy (flag, length code, extra bits) for group i and extra value e;
// group 15 with e = 255 is the end code.
inline void PutLengthFields(BitWriter& w, unsigned i, uint32_t e) {
    w.Put(1, 1);
    w.Put(reference::CopyLengthCode().value[i], reference::CopyLengthCode().length[i]);
    w.Put(e, reference::GroupExtraBits(i));
}

// Distance fields for distance value dv = distance - 1 with `low` plain low bits.
inline void PutDistanceFields(BitWriter& w, uint32_t dv, unsigned low) {
    const uint32_t u = dv >> low;
    if (u > 63) throw std::invalid_argument("distance too long for its low bits");
    w.Put(reference::DistanceHighCode().value[u], reference::DistanceHighCode().length[u]);
    w.Put(dv & ((1u << low) - 1), low);
}

inline void PutCopy(BitWriter& w, uint32_t length, uint32_t distance, unsigned dict_bits) {
    if (distance < 1 || distance > MaxDistance(length, dict_bits))
        throw std::invalid_argument("copy distance outside the reach of its length");
    const unsigned i = LengthGroupOf(length);
    PutLengthFields(w, i, length - reference::GroupFirstLength(i));
    PutDistanceFields(w, distance - 1, LowDistanceBits(length, dict_bits));
}

inline void PutEnd(BitWriter& w) { PutLengthFields(w, reference::END_GROUP, reference::END_EXTRA); }

// A whole stream: header bytes, tokens, end code, padding; with the output it decodes to.
class StreamBuilder {
public:
    StreamBuilder(uint8_t mode_byte, uint8_t dict_byte) : mode_(mode_byte), dict_bits_(dict_byte) {
        w_.PutByte(mode_byte);
        w_.PutByte(dict_byte);
    }
    StreamBuilder& Literal(uint8_t b) {
        PutLiteral(w_, mode_, b);
        output_.push_back(b);
        Mark(false);
        return *this;
    }
    StreamBuilder& Literals(const std::vector<uint8_t>& bytes) {
        for (uint8_t b : bytes) Literal(b);
        return *this;
    }
    // A copy; a distance reaching before the first output byte yields zero bytes.
    StreamBuilder& Copy(uint32_t length, uint32_t distance) {
        PutCopy(w_, length, distance, dict_bits_);
        for (uint32_t k = 0; k < length; ++k) {
            const std::size_t n = output_.size();
            output_.push_back(n >= distance ? output_[n - distance] : 0);
        }
        Mark(false);
        return *this;
    }
    StreamBuilder& End() {
        PutEnd(w_);
        Mark(true);
        return *this;
    }

    // Where each token ends in the bit stream (bits after the two header bytes) and how many
    // output bytes stand after it.
    struct TokenMark {
        std::size_t end_bit;
        std::size_t output_size;
        bool is_end;
    };
    const std::vector<TokenMark>& marks() const { return marks_; }

    // What the decompressor yields when the input holds only the first `size` bytes of this
    // stream (at least 5): a token counts once the bytes up to its last bit are there, and the
    // 8-bit look-ahead after it, except after the end code. Returns the output size and
    // whether the end code was reached.
    std::pair<std::size_t, bool> DecodedPrefix(std::size_t size) const {
        const std::size_t stream_bytes = size - 2;
        std::size_t out = 0;
        for (const TokenMark& m : marks_) {
            const std::size_t needed = (m.end_bit + 7) / 8 + (m.is_end ? 0 : 1);
            if (needed > stream_bytes) return {out, false};
            if (m.is_end) return {out, true};
            out = m.output_size;
        }
        return {out, false};
    }
    BitWriter& bits() { return w_; }
    // The stream so far, its last byte completed with zero bits.
    std::vector<uint8_t> Bytes() const { return w_.bytes(); }
    const std::vector<uint8_t>& output() const { return output_; }
    uint32_t mode() const { return mode_; }
    unsigned dict_bits() const { return dict_bits_; }

private:
    BitWriter w_;
    uint32_t mode_;
    unsigned dict_bits_;
    std::vector<uint8_t> output_;
    std::vector<TokenMark> marks_;

    void Mark(bool is_end) { marks_.push_back({w_.bit_count() - 16, output_.size(), is_end}); }
};

// The stream without data: the two header bytes and the end code.
inline std::vector<uint8_t> EmptyStream(uint8_t mode_byte, uint8_t dict_byte) {
    return StreamBuilder(mode_byte, dict_byte).End().Bytes();
}

}  // namespace brima::test
