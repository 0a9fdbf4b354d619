// Test-only reference decoder, read off the format's description and nothing else.
//
// The stream: a mode byte (0 binary, 1 text), a dictionary-size byte (4, 5 or 6 low distance
// bits sent plain), then bits packed from bit 0 of each byte up. A token starts with a flag:
// 0 a literal (8 plain bits, or in text mode the byte's literal code), 1 a copy: the length
// group's code, the group's extra bits, the distance's high part by its code, then its low
// part plain (2 bits for a copy of 2, else the dictionary-size byte's count). Group 15 with
// all 8 extra bits set is the end code. Each code value is the format's rule applied to the
// code lengths below: longest first, higher symbol first among equals, each code the one
// before plus one, moved down when the length drops, sent from its top bit.
//
// How far a decoder gets in an input that ends early follows from how it reads: it keeps the
// 8 bits after those it has used in view, so a token stands only when 8 more bits of input
// follow it; the end code alone needs only its own 16 bits. Copies reaching before the first
// output byte read zero bytes (the format leaves those bytes open; this is the engine's
// choice).
#include "tests/engine/reference/decode_reference.h"

#include <array>
#include <optional>

namespace brima::reference {
namespace {

// Code lengths as the format tabulates them: literals by row (high hex digit of the byte),
// one hex digit per length; the copy-length groups 0..15 with their extra bits; the distance
// high parts as runs of equal lengths.
constexpr const char* LITERAL_LENGTH_ROWS[16] = {
    "BCCCCCCCC87CC7CC", "CCCCCCCCCCDCCCCC", "4A8CACA877897678", "76777787788CB79B",
    "C676657886B96766", "7B66679899B8B9C8", "C566656665B75655", "6A55558788ABBCCC",
    "DDDDDDDDDDDDDDDD", "DDDDDDDDDDDDDDDD", "DDDDDDDDDDDDDDDD", "CCCCCCCCCCCCCCCC",
    "CCCCCCCCCCCCCCCC", "CCCCCCCCCCCCCCCC", "DCDDDCDDDCDDDDCD", "DDCCCDDDDDDDDDDD"};
constexpr unsigned GROUP_CODE_LENGTH[16] = {3, 2, 3, 3, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 7, 7};
constexpr unsigned GROUP_EXTRA_BITS[16] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};
constexpr struct {
    unsigned length;
    unsigned count;
} DISTANCE_LENGTH_RUNS[] = {{2, 1}, {4, 2}, {5, 4}, {6, 15}, {7, 26}, {8, 16}};

constexpr unsigned END_GROUP = 15;
constexpr uint32_t END_EXTRA = 255;
constexpr uint32_t SHORTEST_COPY = 2;
constexpr std::size_t LOOK_AHEAD_BITS = 8;
constexpr std::size_t FIRST_READ_AT_LEAST = 4;

unsigned HexDigit(char c) { return c <= '9' ? unsigned(c - '0') : unsigned(c - 'A' + 10); }

// A prefix code: for each symbol its length and its value, bit 0 the first bit sent.
template <std::size_t N>
struct Code {
    std::array<unsigned, N> length{};
    std::array<uint32_t, N> value{};

    void AssignValues() {
        std::array<unsigned, N> order{};
        for (unsigned s = 0; s < N; ++s) order[s] = s;
        // Longest first; among equal lengths the higher symbol first (a plain insertion sort).
        auto before = [this](unsigned a, unsigned b) {
            return length[a] != length[b] ? length[a] > length[b] : a > b;
        };
        for (std::size_t i = 1; i < N; ++i)
            for (std::size_t j = i; j > 0 && before(order[j], order[j - 1]); --j)
                std::swap(order[j], order[j - 1]);
        uint32_t code = 0;
        for (std::size_t i = 0; i < N; ++i) {
            const unsigned s = order[i];
            if (i > 0) code = (code + 1) >> (length[order[i - 1]] - length[s]);
            uint32_t sent = 0;  // the code's top bit goes first
            for (unsigned b = 0; b < length[s]; ++b)
                if (code & (1u << b)) sent |= 1u << (length[s] - 1 - b);
            value[s] = sent;
        }
    }
};

struct Codes {
    Code<256> literal;
    Code<16> group;
    Code<64> distance;
    std::array<uint32_t, 16> group_first_length{};  // shortest copy of each group
};

Codes MakeCodes() {
    Codes c;
    for (unsigned s = 0; s < 256; ++s) c.literal.length[s] = HexDigit(LITERAL_LENGTH_ROWS[s / 16][s % 16]);
    for (unsigned i = 0; i < 16; ++i) c.group.length[i] = GROUP_CODE_LENGTH[i];
    unsigned u = 0;
    for (const auto& run : DISTANCE_LENGTH_RUNS)
        for (unsigned k = 0; k < run.count; ++k) c.distance.length[u++] = run.length;
    c.literal.AssignValues();
    c.group.AssignValues();
    c.distance.AssignValues();
    uint32_t first = SHORTEST_COPY;
    for (unsigned i = 0; i < 16; ++i) {
        c.group_first_length[i] = first;
        first += 1u << GROUP_EXTRA_BITS[i];
    }
    return c;
}

const Codes& TheCodes() {
    static const Codes codes = MakeCodes();
    return codes;
}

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
    std::optional<unsigned> Symbol(const Code<N>& code) {
        uint32_t v = 0;
        for (unsigned n = 1; n <= 16; ++n) {
            const auto b = Bit();
            if (!b) return std::nullopt;
            v |= *b << (n - 1);
            for (unsigned s = 0; s < N; ++s)
                if (code.length[s] == n && code.value[s] == v) return s;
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
    const Codes& codes = TheCodes();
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
            const auto b = mode == MODE_TEXT ? in.Symbol(codes.literal) : in.Plain(8);
            if (!b) break;
            t.literal = static_cast<uint8_t>(*b);
        } else {
            const auto group = in.Symbol(codes.group);
            if (!group) break;
            const auto extra = in.Plain(GROUP_EXTRA_BITS[*group]);
            if (!extra) break;
            if (*group == END_GROUP && *extra == END_EXTRA) {
                d.end_bit = in.position();
                d.bytes_wanted = BytesSeen(d.end_bit);
                return d;  // RESULT_OK
            }
            t.copy = true;
            t.length = codes.group_first_length[*group] + *extra;
            const unsigned low_bits = t.length == SHORTEST_COPY ? 2 : dict_bits;
            const auto high = in.Symbol(codes.distance);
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
