// SPDX-License-Identifier: MIT
// Test-only reference compressor: the compressor's steps as the format's description gives
// them, plainly and in its own words, with state of its own (see the .cpp). The engine's
// CompressStream is held to it stream for stream and call for call; it shares nothing with the
// engine but the public header, and leaves the caller's work area alone.
#pragma once

#include <cstdint>

#include "brima/engine/brima_engine.h"

namespace brima::reference {

// Same interface as the engine's; `work` is not used.
uint32_t CompressStream(ReadFunc read_fn, WriteFunc write_fn, CompressWork* work, void* user_param,
                        const uint32_t* mode, const uint32_t* dict_size);

// What the match search finds at `pos` of a window, by its definition: among the offsets q
// from max(first_indexed, pos - dict_size + 1) to pos - 2 whose first two bytes are pos's, the
// one whose bytes agree with pos's the longest (at most 516), the nearest of equally long ones,
// except that of those reaching 516 the farthest is taken. Length 0 when none agrees on 2.
struct Match {
    uint32_t length = 0;
    uint32_t distance_value = 0;  // pos - q - 1
};
Match LongestMatch(const uint8_t* window, uint32_t dict_size, uint32_t first_indexed, uint32_t pos);

}  // namespace brima::reference
