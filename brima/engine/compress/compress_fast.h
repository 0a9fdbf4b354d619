// SPDX-License-Identifier: MIT
// The work area of CompressStreamFast (brima_engine.h), the compressors of levels 1 to 5: its
// layout, and the sizes it is built from. The input is parsed in spans of FAST_SPAN bytes
// between slides of the window.
#pragma once

#include <cstdint>

#include "brima/engine/brima_engine.h"
#include "brima/engine/compress/compress_work.h"

namespace brima {

// Longest copy the format carries, and the shortest the fast levels look for.
inline constexpr uint32_t FAST_MAX_COPY = 518;
inline constexpr uint32_t FAST_MIN_MATCH = 4;
// Positions parsed between two slides of the window.
inline constexpr uint32_t FAST_SPAN = 1u << 16;
// Input asked for per read call.
inline constexpr uint32_t FAST_READ_PIECE = 4096;
// Window: one dictionary of history, one span, the look-ahead of its last position, and room
// for the 8-byte loads that start before the end of the data.
inline constexpr uint32_t FAST_WORD_ROOM = 8;
inline constexpr uint32_t FAST_WINDOW_SIZE = 4096 + FAST_SPAN + FAST_MAX_COPY + FAST_WORD_ROOM;
inline constexpr uint32_t FAST_HASH_BITS = 15;
// Chain links by position modulo this: more than the farthest reach, so a link still within
// reach is never overwritten by a newer position.
inline constexpr uint32_t FAST_CHAIN_SLOTS = 8192;

struct CompressFastWork {
    // The bit writer's state and the code tables of the call (set as CompressStream sets
    // them); its window and chains are not used.
    CompressWork stream;

    // Positions are window offsets plus `origin`, which grows as the window slides; 0 is
    // "none" (origin starts above the farthest reach, so 0 is never within it).
    uint32_t origin;
    uint32_t parse_next;                  // first window offset not yet parsed
    uint32_t data_end;                    // one past the last byte read
    uint32_t input_ended;                 // 1 once a read returned 0
    uint32_t head[1u << FAST_HASH_BITS];  // newest position of each hash of four bytes
    uint32_t prev[FAST_CHAIN_SLOTS];      // the position before it on its chain
    uint8_t window[FAST_WINDOW_SIZE];
};

}  // namespace brima
