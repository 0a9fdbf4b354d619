// CompressStreamBest: the engine's second compressor. It writes the same stream format as
// CompressStream (so every decoder of the format reads it), but chooses its tokens by an
// optimal parse instead of a greedy one: the fewest bits the fixed codes allow for the
// candidates its match finder lists (about 3% fewer than CompressStream on C headers). It
// sends what the format allows and CompressStream does not: distance 1, the full reach of the
// dictionary, copies of 517 and 518 bytes.
//
// It is driven exactly like CompressStream: the caller's read and write functions, an opaque
// parameter handed back to them, and a work area of fixed size that the caller owns (it may be
// uninitialised memory; nothing is allocated, nothing survives the call). It streams: the
// input is pulled in pieces of at most 4096 bytes, parsed in chunks of BEST_CHUNK bytes with a
// look-ahead of one longest copy, and the stream goes out in blocks of 2048 bytes, the last one
// 1 to 2048 bytes. A read that returns 0 ends the input; no read follows it. PKCompressFile
// keeps writing CompressStream's stream, byte for byte.
//
// Choosing mode and dictionary: *mode may be MODE_BINARY, MODE_TEXT or BEST_MODE_AUTO, and
// *dict_size 1024, 2048, 4096 or BEST_DICT_AUTO; a null pointer means the automatic choice
// too. What is automatic is decided on the first BEST_TRIAL_SPAN bytes of the input (the
// whole input when it is no longer, which makes the choice exact): they are read ahead,
// parsed once for every allowed combination, and the one with the fewest bits is kept for the
// whole stream. The choice made is left in the work area's chosen_mode and chosen_dict_size
// (and is the stream's first two bytes).
#pragma once

#include <cstdint>

#include "brima/engine/brima_engine.h"

namespace brima {

inline constexpr uint32_t BEST_MODE_AUTO = 0xFFFFFFFFu;
inline constexpr uint32_t BEST_DICT_AUTO = 0;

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

    // The choice in force (set before the first byte is written; read by the caller after).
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

// Writes the whole stream for the input, end code included. *mode and *dict_size are read
// once (null: automatic). Returns RESULT_OK, RESULT_BAD_DICTIONARY_SIZE (dictionary other
// than 1024, 2048, 4096 or BEST_DICT_AUTO; tested first) or RESULT_BAD_MODE (mode other than
// 0, 1 or BEST_MODE_AUTO); on a refused argument no function is called.
uint32_t CompressStreamBest(ReadFunc read_fn, WriteFunc write_fn, CompressBestWork* work,
                            void* user_param, const uint32_t* mode, const uint32_t* dict_size);

// Levels 7 and 8: CompressStreamBest with a shallower search (fewer nodes of the match finder
// per position, and shorter matches taken as they stand), between CompressStream and
// CompressStreamBest in size and time. Level 9 (or above) is CompressStreamBest itself.
inline constexpr uint32_t BEST_LEVEL_LOWEST = 7;
inline constexpr uint32_t BEST_LEVEL_HIGHEST = 9;
uint32_t CompressStreamBestLevel(ReadFunc read_fn, WriteFunc write_fn, CompressBestWork* work,
                                 void* user_param, const uint32_t* mode,
                                 const uint32_t* dict_size, uint32_t level);

}  // namespace brima
