// SPDX-License-Identifier: MIT
// The compressor's token choice: at each position, a literal or a copy, by the longest earlier
// match and a look at the next position.
//
// The choice depends only on the window and the match search, never on how the tokens are
// written, so it hands each token to a sink: TokenBits (compress_bits.h) writes them as bits
// at once; a sink that collects them lets a chunk of input be parsed apart from writing.
// A sink has Literal(byte) and Copy(length, distance value).
#pragma once

#include <cstdint>

#include "brima/engine/common/code_tables.h"
#include "brima/engine/compress/compress_match.h"
#include "brima/engine/compress/compress_work.h"

namespace brima {

// Distance values from this on cannot be sent with a copy of length 2 (2 plain low bits).
inline constexpr uint32_t SHORT_COPY_REACH = 256;
// A match shorter than this gets the look at the next position.
inline constexpr uint32_t LOOK_NEXT_BELOW = 8;
// A match whose distance value is above this gives way to one a byte longer at the next position.
inline constexpr uint32_t LOOK_NEXT_FAR = 128;

inline bool Sendable(uint32_t length, uint32_t value) {
    return length > COMPRESS_MIN_COPY || (length == COMPRESS_MIN_COPY && value < SHORT_COPY_REACH);
}

// The token choice at pos after FindMatch found a match of `length` there (see ChooseToken).
template <typename Sink>
[[gnu::noinline]] uint32_t ChooseAfterMatch(CompressWork* work, Sink& sink, uint32_t pos,
                                            uint32_t stop, bool input_ended, uint32_t length) {
    uint32_t value = work->distance_value;
    for (;;) {
        if (!Sendable(length, value)) {
            sink.Literal(work->window[pos]);
            return pos + 1;
        }
        if (input_ended && pos + length > stop) {
            length = stop - pos;
            if (!Sendable(length, value)) {
                sink.Literal(work->window[pos]);
                return pos + 1;
            }
            sink.Copy(length, value);
            return pos + length;
        }
        if (length < LOOK_NEXT_BELOW && pos + 1 < stop) {
            // The next match wins from this length on.
            const uint32_t wins = value > LOOK_NEXT_FAR ? length + 1 : length + 2;
            const uint32_t next_length = FindMatch(work, pos + 1, wins);
            const uint32_t next_value = work->distance_value;
            if (next_length >= wins) {
                sink.Literal(work->window[pos]);
                ++pos;
                length = next_length;
                value = next_value;
                continue;
            }
            work->distance_value = value;
        }
        sink.Copy(length, value);
        return pos + length;
    }
}

// Chooses the token at pos and gives it to the sink (after the literals given up for a longer
// match at the next position, if any); returns the position after it. A position without a
// match (no candidate of 2 bytes) is a literal at once: that path is small enough to inline
// into the caller's loop, the rest is a call.
template <typename Sink>
inline uint32_t ChooseToken(CompressWork* work, Sink& sink, uint32_t pos, uint32_t stop,
                            bool input_ended) {
    const uint32_t length = FindMatch(work, pos);
    if (length == 0) {
        sink.Literal(work->window[pos]);
        return pos + 1;
    }
    return ChooseAfterMatch(work, sink, pos, stop, input_ended, length);
}

}  // namespace brima
