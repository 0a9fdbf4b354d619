// The compressor's bit writer: tokens are packed into out_buffer from the least significant
// bit of each byte up, and every time 2048 bytes are complete they go to the write function.
//
// The flush happens the moment the 2048th byte is complete, even in the middle of a token, so
// the writes interleave with the reads exactly as the block structure of the input dictates.
#pragma once

#include <cstdint>

#include "brima/engine/brima_engine.h"

namespace brima {

// Appends the n low bits of value (n from 2 to 16), bit 0 first.
void PutBits(CompressWork* work, uint32_t n, uint32_t value);

// Writes the 2048 complete bytes and starts again at index 0 with the byte being filled.
void FlushOutput(CompressWork* work);

}  // namespace brima
