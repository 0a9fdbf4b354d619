// SPDX-License-Identifier: MIT
// Test-only: the format's code lengths and the rule that gives the code values (see the
// header). The rule: order the symbols longest code first, the higher symbol first among equal
// lengths; the first gets code 0, each next one the code before plus one, moved down by as many
// bits as its length is shorter; the value kept is the code read backwards over its length, so
// that its top bit is sent first.
#include "tests/engine/reference/format_codes.h"

#include <cstddef>
#include <utility>

namespace brima::reference {
namespace {

// Literal code lengths, one row per high hex digit of the byte, one hex digit per length.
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

unsigned HexDigit(char c) { return c <= '9' ? unsigned(c - '0') : unsigned(c - 'A' + 10); }

template <std::size_t N>
PrefixCode<N> ApplyRule(const std::array<unsigned, N>& lengths) {
    PrefixCode<N> code;
    code.length = lengths;
    std::array<unsigned, N> order{};
    for (unsigned s = 0; s < N; ++s) order[s] = s;
    auto before = [&lengths](unsigned a, unsigned b) {
        return lengths[a] != lengths[b] ? lengths[a] > lengths[b] : a > b;
    };
    for (std::size_t i = 1; i < N; ++i)  // a plain insertion sort
        for (std::size_t j = i; j > 0 && before(order[j], order[j - 1]); --j)
            std::swap(order[j], order[j - 1]);
    uint32_t c = 0;
    for (std::size_t i = 0; i < N; ++i) {
        const unsigned s = order[i];
        if (i > 0) c = (c + 1) >> (lengths[order[i - 1]] - lengths[s]);
        uint32_t sent = 0;
        for (unsigned b = 0; b < lengths[s]; ++b)
            if (c & (1u << b)) sent |= 1u << (lengths[s] - 1 - b);
        code.value[s] = sent;
    }
    for (unsigned n = 0; n <= PrefixCode<N>::LONGEST; ++n)
        code.owner[n].assign(std::size_t{1} << n, -1);
    for (unsigned s = 0; s < N; ++s) code.owner[lengths[s]][code.value[s]] = static_cast<int>(s);
    return code;
}

}  // namespace

const PrefixCode<256>& TextLiteralCode() {
    static const PrefixCode<256> code = [] {
        std::array<unsigned, 256> lengths{};
        for (unsigned s = 0; s < 256; ++s)
            lengths[s] = HexDigit(LITERAL_LENGTH_ROWS[s / 16][s % 16]);
        return ApplyRule(lengths);
    }();
    return code;
}

const PrefixCode<16>& CopyLengthCode() {
    static const PrefixCode<16> code = [] {
        std::array<unsigned, 16> lengths{};
        for (unsigned i = 0; i < 16; ++i) lengths[i] = GROUP_CODE_LENGTH[i];
        return ApplyRule(lengths);
    }();
    return code;
}

const PrefixCode<64>& DistanceHighCode() {
    static const PrefixCode<64> code = [] {
        std::array<unsigned, 64> lengths{};
        unsigned u = 0;
        for (const auto& run : DISTANCE_LENGTH_RUNS)
            for (unsigned k = 0; k < run.count; ++k) lengths[u++] = run.length;
        return ApplyRule(lengths);
    }();
    return code;
}

unsigned GroupExtraBits(unsigned group) { return GROUP_EXTRA_BITS[group]; }

uint32_t GroupFirstLength(unsigned group) {
    uint32_t first = SHORTEST_COPY;
    for (unsigned i = 0; i < group; ++i) first += 1u << GROUP_EXTRA_BITS[i];
    return first;
}

}  // namespace brima::reference
