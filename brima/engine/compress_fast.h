// CompressStreamFast: the engine's quicker compressors, levels 1 to 5. They write the same
// stream format as CompressStream (so every decoder of the format reads them) and trade size
// for speed: a hash of the first four bytes instead of an exhaustive search, a cap on the
// candidates looked at, a "good enough" length at which the search stops, and at the lowest
// levels one candidate and no look at the next position.
//
// Driven like CompressStream: the caller's read and write functions, an opaque parameter
// handed back to them, and a work area of fixed size that the caller owns (it may be
// uninitialised memory; nothing is allocated, nothing survives the call). The input is asked
// for in pieces of at most 4096 bytes, parsed in spans of FAST_SPAN bytes, and the stream goes
// out in blocks of 2048 bytes, the last one 1 to 2048 bytes. A read that returns 0 ends the
// input; no read follows it.
//
// Like the best compressor it sends what the format allows and CompressStream does not:
// distance 1, the full reach of the dictionary and copies of 517 and 518 bytes.
#pragma once

#include <cstdint>

#include "brima/engine/brima_engine.h"

namespace brima {

inline constexpr uint32_t FAST_LEVEL_LOWEST = 1;
inline constexpr uint32_t FAST_LEVEL_HIGHEST = 5;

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
    uint32_t parse_next;   // first window offset not yet parsed
    uint32_t data_end;     // one past the last byte read
    uint32_t input_ended;  // 1 once a read returned 0
    uint32_t head[1u << FAST_HASH_BITS];  // newest position of each hash of four bytes
    uint32_t prev[FAST_CHAIN_SLOTS];      // the position before it on its chain
    uint8_t window[FAST_WINDOW_SIZE];
};

// Writes the whole stream for the input, end code included, at level 1 to 5. *mode and
// *dict_size are read once. Returns RESULT_OK, RESULT_BAD_DICTIONARY_SIZE or RESULT_BAD_MODE
// (tested in that order; then neither function is called).
uint32_t CompressStreamFast(ReadFunc read_fn, WriteFunc write_fn, CompressFastWork* work,
                            void* user_param, const uint32_t* mode, const uint32_t* dict_size,
                            uint32_t level);

}  // namespace brima
