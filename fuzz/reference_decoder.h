// A second, deliberately plain decoder of the compressed stream, for the fuzz targets to hold
// the engine against: it walks the bit stream one bit at a time and finds every code by
// looking it up per code length, where the engine uses 8-bit tables and a look-ahead
// register. Only the code tables themselves are shared (code_tables.h is their one home).
//
// The engine keeps 8 bits of look-ahead: a token counts only when, after it, 8 more bits of
// the stream exist. The end code alone needs just its own 16 bits. So with B bits in the bit
// stream, a token that ends at bit p is taken when p + 8 <= B, the end code when it ends at or
// before B; anything else is the end of the input (RESULT_TRUNCATED).
//
// A copy that reaches before the first output byte yields bytes the format leaves open; they
// are marked UNKNOWN_BYTE here, and the targets compare only the known ones (and check that
// the engine's choice does not depend on what its work area held).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "brima/engine/brima_engine.h"
#include "brima/engine/code_tables.h"

namespace brima::fuzz {

inline constexpr int16_t UNKNOWN_BYTE = -1;

struct ReferenceToken {
    bool copy;
    uint32_t length;    // 1 for a literal
    uint32_t distance;  // 0 for a literal
};

struct ReferenceRun {
    uint32_t result = RESULT_OK;
    std::vector<int16_t> output;  // byte values, or UNKNOWN_BYTE
    std::vector<ReferenceToken> tokens;
    std::size_t end_bit = 0;  // with RESULT_OK: bit position just past the end code
};

// Symbol by (code length, code value) for one prefix code; -1 where no code is.
template <std::size_t MaxBits>
struct CodeLookup {
    std::array<std::array<int16_t, (1u << MaxBits)>, MaxBits + 1> symbol;
};

template <std::size_t MaxBits, std::size_t N, typename Code>
CodeLookup<MaxBits> MakeLookup(const std::array<uint8_t, N>& lengths,
                               const std::array<Code, N>& codes) {
    CodeLookup<MaxBits> t;
    for (auto& row : t.symbol) row.fill(-1);
    for (std::size_t s = 0; s < N; ++s) t.symbol[lengths[s]][codes[s]] = static_cast<int16_t>(s);
    return t;
}

class ReferenceBits {
public:
    ReferenceBits(const uint8_t* bytes, std::size_t count) : bytes_(bytes), bits_(8 * count) {}
    // Bit q of the stream; bits past the end read as 0 (a token that needs them fails anyway).
    unsigned Bit(std::size_t q) const { return q < bits_ ? (bytes_[q / 8] >> (q % 8)) & 1u : 0u; }
    uint32_t Field(unsigned n) {
        uint32_t v = 0;
        for (unsigned b = 0; b < n; ++b) v |= Bit(pos_ + b) << b;
        pos_ += n;
        return v;
    }
    template <std::size_t MaxBits>
    int Code(const CodeLookup<MaxBits>& t) {
        uint32_t v = 0;
        for (unsigned len = 1; len <= MaxBits; ++len) {
            v |= Bit(pos_ + len - 1) << (len - 1);
            if (t.symbol[len][v] >= 0) {
                pos_ += len;
                return t.symbol[len][v];
            }
        }
        return -1;  // cannot happen for a complete code
    }
    std::size_t pos() const { return pos_; }
    std::size_t size() const { return bits_; }

private:
    const uint8_t* bytes_;
    std::size_t bits_;
    std::size_t pos_ = 0;
};

// Decodes a whole stream as if the first read had delivered first_read bytes of it.
inline ReferenceRun ReferenceDecode(const uint8_t* data, std::size_t size, std::size_t first_read) {
    static const auto literal = MakeLookup<13>(LiteralCodeLength, LiteralCode);
    static const auto length = MakeLookup<7>(LengthCodeLength, LengthCode);
    static const auto distance = MakeLookup<8>(DistanceCodeLength, DistanceCode);

    ReferenceRun run;
    if (first_read < 4 || size < 4) {
        run.result = RESULT_SHORT_INPUT;
        return run;
    }
    const uint8_t mode = data[0];
    const uint8_t dict_bits = data[1];
    if (dict_bits < 4 || dict_bits > 6) {
        run.result = RESULT_BAD_DICTIONARY_SIZE;
        return run;
    }
    if (mode > MODE_TEXT) {
        run.result = RESULT_BAD_MODE;
        return run;
    }
    ReferenceBits in(data + 2, size - 2);
    for (;;) {
        const std::size_t start = in.pos();
        if (in.Field(1) == 0) {
            const uint32_t b =
                mode == MODE_TEXT ? static_cast<uint32_t>(in.Code(literal)) : in.Field(8);
            if (in.pos() + 8 > in.size()) break;
            run.output.push_back(static_cast<int16_t>(b));
            run.tokens.push_back({false, 1, 0});
            continue;
        }
        const int group = in.Code(length);
        const uint32_t extra = in.Field(LengthExtraBits[group]);
        if (group == static_cast<int>(END_GROUP) && extra == END_EXTRA) {
            if (start + 16 <= in.size()) {
                run.end_bit = in.pos();
                return run;  // RESULT_OK
            }
            break;
        }
        const uint32_t len = LengthBase[group] + extra + 2;
        const unsigned low = len == 2 ? 2u : dict_bits;
        const uint32_t u = static_cast<uint32_t>(in.Code(distance));
        const uint32_t d = ((u << low) | in.Field(low)) + 1;
        if (in.pos() + 8 > in.size()) break;
        for (uint32_t k = 0; k < len; ++k) {
            const std::size_t n = run.output.size();
            run.output.push_back(n >= d ? run.output[n - d] : UNKNOWN_BYTE);
        }
        run.tokens.push_back({true, len, d});
    }
    run.result = RESULT_TRUNCATED;
    return run;
}

}  // namespace brima::fuzz
