// The compressor's bit writer: tokens are packed into out_buffer from the least significant
// bit of each byte up, and every 2048 complete bytes go to the write function.
//
// Bits gather in a 64-bit word and move into out_buffer four bytes at a time. A block of 2048
// bytes is written as soon as it is complete in out_buffer, and before the compressor reads
// the next input block it moves every complete byte still in the word, so each block's writes
// come before the next block's reads, exactly as when every completed byte is stored (and the
// 2048th written) at once. The byte being filled never goes out before the end of the stream.
#pragma once

#include <cstdint>
#include <cstring>

#include "brima/engine/brima_engine.h"

namespace brima {

struct BitSink {
    uint64_t pending = 0;        // bits not yet in out_buffer, the next to go out at bit 0
    uint32_t pending_bits = 0;   // how many; below 32 between calls of PutBits
    uint32_t bytes = 0;          // complete bytes in out_buffer
    CompressWork* work = nullptr;
};

// Writes out_buffer's 2048 complete bytes; the sink starts again at index 0.
void FlushOutput(BitSink& sink);

// Moves the complete bytes of the word into out_buffer one at a time, writing each block of
// 2048 as it fills.
void MoveCompleteBytes(BitSink& sink);

// Appends the n low bits of value (n from 1 to 32, value below 2 to the power n), bit 0 first.
inline void PutBits(BitSink& sink, uint32_t n, uint32_t value) {
    sink.pending |= static_cast<uint64_t>(value) << sink.pending_bits;
    sink.pending_bits += n;
    if (sink.pending_bits < 32) return;
    if (sink.bytes + 4 > COMPRESS_OUTPUT_BLOCK) {
        MoveCompleteBytes(sink);
        return;
    }
    uint8_t* out = sink.work->out_buffer + sink.bytes;
    const uint32_t low = static_cast<uint32_t>(sink.pending);
    out[0] = static_cast<uint8_t>(low);
    out[1] = static_cast<uint8_t>(low >> 8);
    out[2] = static_cast<uint8_t>(low >> 16);
    out[3] = static_cast<uint8_t>(low >> 24);
    sink.bytes += 4;
    sink.pending >>= 32;
    sink.pending_bits -= 32;
    if (sink.bytes == COMPRESS_OUTPUT_BLOCK) FlushOutput(sink);
}

// Completes the stream: its last byte filled with 0 bits, and the last write, with out_bytes
// itself as the size word (1 to 2048 bytes; 0 when the stream's end completed a block).
void FinishOutput(BitSink& sink);

}  // namespace brima
