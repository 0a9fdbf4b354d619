// SPDX-License-Identifier: MIT
// Private to the engine: the constants and the work area of CompressStreamBest, the second
// compressor (brima_engine.h says how a caller drives it; callers never see this layout).
//
// It chooses its tokens by an optimal parse instead of a greedy one: the fewest bits the fixed
// codes allow for the candidates its match finder lists. It sends what the format allows and
// CompressStream does not: distance 1, the full reach of the dictionary, copies of 517 and 518
// bytes. The input is pulled in pieces of at most BEST_READ_PIECE bytes into the window,
// parsed in chunks of BEST_CHUNK bytes with a look-ahead of one longest copy, and the stream
// goes out from out_buffer in blocks of BEST_OUTPUT_BLOCK bytes. What is automatic is decided
// on the first BEST_TRIAL_SPAN bytes; the choice made is left in chosen_mode and
// chosen_dict_size.
#pragma once

#include <cstdint>

#include "brima/engine/brima_engine.h"

namespace brima {

// Longest copy the format can carry (group 15 with extra value 254; 255 is the end code).
inline constexpr uint32_t BEST_MAX_COPY = 518;
// Farthest a copy can reach: 64 distance codes times 64 low values with dictionary byte 6.
inline constexpr uint32_t BEST_MAX_DISTANCE = 4096;
// A copy of length 2 carries 2 low bits, so it reaches at most this far.
inline constexpr uint32_t BEST_MAX_SHORT_DISTANCE = 256;
// Positions parsed at once. A token never crosses the end of a chunk, so a larger chunk loses
// less at its ends; the parse arrays grow with it.
inline constexpr uint32_t BEST_CHUNK = 32768;
// Bytes on which an automatic mode or dictionary is decided: the first this many of the
// input are read ahead and parsed once under every combination allowed.
inline constexpr uint32_t BEST_TRIAL_SPAN = 262144;
// Arrival slots of a trial parse, used round: a position's slot and the 518 it reaches.
inline constexpr uint32_t BEST_TRIAL_RING = 1024;
// Input asked for per read call.
inline constexpr uint32_t BEST_READ_PIECE = 4096;
// Window: one dictionary of history, one chunk (at the start: the trial span), the
// look-ahead of its last position, and room for the match finder's 8-byte loads that start
// before the end of the data.
inline constexpr uint32_t BEST_WORD_ROOM = 8;
inline constexpr uint32_t BEST_WINDOW_SIZE =
    BEST_MAX_DISTANCE + (BEST_TRIAL_SPAN > BEST_CHUNK ? BEST_TRIAL_SPAN : BEST_CHUNK) +
    BEST_MAX_COPY + BEST_WORD_ROOM;
// Tree nodes by position modulo this; twice the farthest reach, so a node still reachable is
// never overwritten by a newer position.
inline constexpr uint32_t BEST_TREE_SLOTS = 2 * BEST_MAX_DISTANCE;
// One tree per pair of first bytes.
inline constexpr uint32_t BEST_TREE_ROOTS = 1u << 16;
// Arrival slots of one chunk: every position, and the farthest a copy from its last one lands.
inline constexpr uint32_t BEST_ARRIVALS = BEST_CHUNK + BEST_MAX_COPY + 1;
// Combinations tried when both mode and dictionary are automatic.
inline constexpr uint32_t BEST_TRIALS = 6;
inline constexpr uint32_t BEST_OUTPUT_BLOCK = 2048;

struct CompressBestWork {
    // The caller's functions and parameter, stored at the start of the call.
    ReadFunc read_fn;
    WriteFunc write_fn;
    void* user_param;

    // The choice in force (set before the first byte is written; CompressBestChoice reads it).
    uint32_t chosen_mode;       // MODE_BINARY or MODE_TEXT
    uint32_t chosen_dict_size;  // 1024, 2048 or 4096
    uint32_t chosen_dict_bits;  // 4, 5 or 6: the stream's dictionary byte

    // The search of the call's level: nodes the match finder looks at per position at most,
    // and the length from which a match is taken as it stands (compress_best_parse.h).
    uint32_t tree_depth;
    uint32_t long_copy;

    // Input window, indexed by window offset. parse_next is the first offset not yet parsed,
    // data_end one past the last byte read; after every chunk the window slides so that at
    // most BEST_MAX_DISTANCE bytes of history stay before parse_next. The match finder names
    // offset i by the tree position window_origin + i, which stays valid across slides.
    uint32_t window_origin;  // tree position of window[0]; above BEST_MAX_DISTANCE
    uint32_t parse_next;
    uint32_t data_end;
    uint32_t input_ended;  // 1 once a read returned 0; no read follows
    uint8_t window[BEST_WINDOW_SIZE];

    // Binary-tree match finder: per byte pair the newest position, and for every position in
    // reach its two subtrees (children[2 * slot] smaller suffixes, [2 * slot + 1] greater).
    // Tree positions are window positions plus window_origin; 0 is "none". Written only by
    // the match finder, which treats anything more than BEST_MAX_DISTANCE back as none.
    uint32_t tree_root[BEST_TREE_ROOTS];
    uint32_t tree_children[2 * BEST_TREE_SLOTS];

    // The parse of one chunk: for arrival slot k (chunk start + k), the fewest bits that reach
    // it and the last token on that way (length 1 = literal; else copy length and distance).
    uint32_t arrival_bits[BEST_ARRIVALS];
    uint16_t arrival_length[BEST_ARRIVALS];
    uint16_t arrival_distance[BEST_ARRIVALS];
    // The chosen tokens of a chunk, in order (length | distance << 16), from the walk back.
    uint32_t path[BEST_CHUNK];
    // The trial parses of the trial span, one round row of arrival bits per combination
    // (slot of position k at k mod BEST_TRIAL_RING).
    uint32_t trial_bits[BEST_TRIALS][BEST_TRIAL_RING];

    // Output: bits gathered in a word, bytes in out_buffer, written 2048 at a time.
    uint64_t out_pending;
    uint32_t out_pending_bits;
    uint32_t out_bytes;
    uint8_t out_buffer[BEST_OUTPUT_BLOCK];
};

}  // namespace brima
