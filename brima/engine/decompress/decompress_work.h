// SPDX-License-Identifier: MIT
// Private to the engine: the decompressor's work area, whose layout callers never see (they
// hold a DecompressWork* from brima_engine.h and DecompressWorkSize() bytes).
//
// The window holds 4096 bytes of history, then DECOMPRESS_OUTPUT_SPAN bytes of output that is
// written 4096 bytes at a time as it completes, then the 517 bytes by which a copy starting on
// the last place may run over. Only when the span is full are the last 4096 bytes moved back to
// the front as history, so the move costs 4096 bytes per span of output rather than per 4096
// bytes; the writes stay 4096 bytes each, and one last 0..4095.
#pragma once

#include <cstdint>

#include "brima/engine/brima_engine.h"

namespace brima {

inline constexpr uint32_t DECOMPRESS_OUTPUT_SPAN = 16 * DECOMPRESS_OUTPUT_BLOCK;
inline constexpr uint32_t DECOMPRESS_WINDOW_SIZE =
    DECOMPRESS_OUTPUT_BLOCK + DECOMPRESS_OUTPUT_SPAN + 517;

// The caller's memory for one call (it may be uninitialised); nothing in it is of use after
// the call.
struct DecompressWork {
    uint32_t mode;        // mode byte of the stream (0 or 1)
    uint32_t out_pos;     // index in window of the next output byte
    uint32_t write_pos;   // index in window of the first output byte not yet written
    uint32_t dict_bits;   // dictionary-size byte (4, 5 or 6)
    uint32_t dict_mask;   // (1 << dict_bits) - 1
    uint32_t bit_buffer;  // byte-wise reader: unconsumed stream bits, next bit at bit 0
    uint32_t extra_bits;  // byte-wise reader: valid bits held above the low 8 (0..7)
    uint32_t in_pos;      // next byte of in_buffer; also the size word of the read call
    uint32_t in_count;    // bytes the last read delivered
    void* user_param;     // the caller's, handed back to both functions
    ReadFunc read_fn;
    WriteFunc write_fn;
    // 4096 bytes of history, then output from 4096 on: written up to write_pos, not yet
    // written from there to out_pos (under 4096 bytes between flushes), then room for a copy
    // that starts on the last place of the span.
    uint8_t window[DECOMPRESS_WINDOW_SIZE];
    uint8_t in_buffer[DECOMPRESS_INPUT_BLOCK];  // compressed input as the last read gave it
    uint64_t delivered_before;  // bytes the reads delivered before the block now in in_buffer
    uint64_t stream_bytes;      // what DecompressStreamCounted reports; see there
};

}  // namespace brima
