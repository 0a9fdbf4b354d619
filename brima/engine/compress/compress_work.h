// SPDX-License-Identifier: MIT
// Private to the engine: the compressor's work area, whose layout callers never see (they hold
// a CompressWork* from brima_engine.h and CompressWorkSize() bytes). CompressStream and
// CompressStreamParallel use it; the best compressor has its own (compress_best.h).
#pragma once

#include <cstdint>

#include "brima/engine/brima_engine.h"

namespace brima {

inline constexpr uint32_t COMPRESS_LOOKAHEAD = 516;  // also the longest copy sent
inline constexpr uint32_t COMPRESS_WINDOW_SIZE = 8708;
// Comparisons and the hash of the last offsets of the final block may look this far past the
// window; a call clears what it reads there, so one input gives one stream everywhere.
inline constexpr uint32_t COMPRESS_WINDOW_ROOM = 516;

// The caller's memory for one call (it may be uninitialised); nothing in it is of use after
// the call.
struct CompressWork {
    uint32_t distance_value;  // D - 1 of the match FindMatch found last
    uint32_t out_bytes;       // the last write's size word: the stream's bytes in out_buffer
    uint32_t dict_bits;       // 4, 5 or 6: low distance bits sent plain, the stream's byte 1
    uint32_t dict_mask;       // 0x0F, 0x1F or 0x3F
    uint32_t mode;            // 0 or 1, the stream's byte 0
    uint32_t dict_size;       // 1024, 2048 or 4096
    // The code tables of the call: the distance code and the symbol code table of its mode
    // (64 and 774 entries), fixed tables that every call refers to rather than copies.
    const uint8_t* distance_lengths;
    const uint8_t* distance_codes;
    const uint8_t* symbol_lengths;
    const uint16_t* symbol_codes;
    void* user_param;  // the caller's, handed back to both functions
    ReadFunc read_fn;
    WriteFunc write_fn;
    // Output being assembled; the bit writer stores 8 bytes at a time from any byte of a block.
    uint8_t out_buffer[COMPRESS_OUTPUT_BLOCK + 8];
    // History, look-ahead and the current input block, then the room comparisons may read.
    uint8_t window[COMPRESS_WINDOW_SIZE + COMPRESS_WINDOW_ROOM];

    // The window index of the engine's match search (compress_index.h): chains that link
    // every window offset once, as the encoding passes it, to the previous offset with the
    // same three bytes and the same five bytes (by hashes), and the newest offset of every
    // byte pair. All hold stream positions (window offset + chain_offset0) modulo 2^16;
    // compress_index.h says why 16 bits are enough.
    // The chains hash to 2^14 heads (three bytes) and 2^15 (five bytes), four and eight for
    // every offset a dictionary reaches, so that few offsets of other bytes share a chain: a
    // walk passes fewer of them and its end is less often mispredicted, which saves more than
    // the larger heads cost (even a 4 KiB call, which empties them all, is faster than with
    // 2^12 each). The five-byte chain, walked at every search, gains from more heads than
    // the triple chain. 2^15 heads for the triple chain, 2^16 or 2^13 for either, a six- or
    // seven-byte chain in place of the five-byte one, a third chain over four bytes, and two
    // links an offset on the triple chain too are no faster: measured, see bench/LOG.md.
    static constexpr uint32_t TRIPLE_HASH_BITS = 14;
    static constexpr uint32_t TRIPLE_HASH_SIZE = 1u << TRIPLE_HASH_BITS;
    static constexpr uint32_t QUINT_HASH_BITS = 15;
    static constexpr uint32_t QUINT_HASH_SIZE = 1u << QUINT_HASH_BITS;
    static constexpr uint32_t CHAIN_SIZE = 4096;  // links are kept for the last 4096 offsets
    uint32_t chain_offset0;                       // stream position of window offset 0
    uint32_t chain_linked;                        // window offset of the next offset to link
    uint32_t chain_floor;     // lowest offset the current block's candidates may have
    uint32_t chain_sweep_at;  // window offset whose linking sweeps the heads again
    uint16_t triple_head[TRIPLE_HASH_SIZE];
    uint16_t triple_prev[CHAIN_SIZE];  // previous offset of the chain, by position mod CHAIN_SIZE
    uint16_t quint_head[QUINT_HASH_SIZE];  // the same over five bytes
    // The five-byte chain's links, two an offset, so that a walk's chain of dependent loads
    // is half as long: by position mod CHAIN_SIZE, the previous offset of the chain in the
    // high half and the one before that in the low half (compress_index.h says when the low
    // half may be followed).
    uint32_t quint_links[CHAIN_SIZE];
    uint16_t pair_last[1u << 16];  // newest offset of every byte pair (first byte low)
    // Byte r non-zero: the row of 256 pair_last entries whose second byte is r holds
    // positions of this call (the row was cleared to "far behind" when its first pair was
    // linked). A call clears these 256 bytes, not the 128 KiB table, so a small call clears
    // only the rows it uses and no entry is read before the call wrote it; a sweep makes every
    // row ready. A byte a row, not a bit: the test on every link is then one load.
    uint8_t pair_rows_ready[256];
    // Non-zero once every row is ready (after a sweep, or readied at once where a call goes
    // on past its first blocks): links then skip the test.
    uint32_t pair_rows_all_ready;
};

}  // namespace brima
