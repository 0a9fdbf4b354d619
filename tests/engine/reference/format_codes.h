// SPDX-License-Identifier: MIT
// Test-only: the format's three prefix codes as the references read them, transcribed from the
// format's description in a form of their own (the literal lengths as rows of hex digits, the
// distance lengths as runs) and turned into code values by the format's rule here. The engine
// keeps its own tables; tests/format/make_fixtures.py a third copy, in Python.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace brima::reference {

// A prefix code: each symbol's length and value (bit 0 of the value is the first bit sent),
// and for looking codes up one bit at a time, owner[n][v]: the symbol whose code is the n bits
// v, or -1.
template <std::size_t N>
struct PrefixCode {
    static constexpr unsigned LONGEST = 13;
    std::array<unsigned, N> length{};
    std::array<uint32_t, N> value{};
    std::array<std::vector<int>, LONGEST + 1> owner;
};

const PrefixCode<256>& TextLiteralCode();
const PrefixCode<16>& CopyLengthCode();    // by length group 0..15
const PrefixCode<64>& DistanceHighCode();  // by distance high part 0..63

// Length group i covers the copy lengths GroupFirstLength(i) up to that plus
// 2^GroupExtraBits(i) - 1; the extra bits carry the difference.
unsigned GroupExtraBits(unsigned group);
uint32_t GroupFirstLength(unsigned group);

// The end code: group 15 with all its extra bits set.
inline constexpr unsigned END_GROUP = 15;
inline constexpr uint32_t END_EXTRA = 255;
inline constexpr uint32_t SHORTEST_COPY = 2;
// Low distance bits sent plain with a copy of the shortest length; longer copies send the
// dictionary-size byte's count.
inline constexpr unsigned SHORT_COPY_LOW_BITS = 2;

}  // namespace brima::reference
