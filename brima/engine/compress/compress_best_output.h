// SPDX-License-Identifier: MIT
// The optimal parse's bit writer: the stream's two header bytes, tokens packed from the least
// significant bit of each byte up, the end code, and the writes of 2048-byte blocks.
//
// Bits gather in a 64-bit word; whole bytes move into out_buffer after every token. A full
// block is written only when a further byte needs its room, so the stream's last block (1 to
// 2048 bytes, never empty) is the one written by FinishBestOutput.
#pragma once

#include <cstdint>

#include "brima/engine/common/brima_assert.h"
#include "brima/engine/compress/compress_best.h"
#include "brima/engine/compress/compress_best_codes.h"

namespace brima::best {

// Puts the mode byte and the dictionary byte (from chosen_mode, chosen_dict_bits).
void StartBestOutput(CompressBestWork* work);

// Moves the complete bytes of the word into out_buffer, writing full blocks as needed.
void MoveBestBytes(CompressBestWork* work);

// Appends the n low bits of value (n up to 32), bit 0 first.
inline void PutBestBits(CompressBestWork* work, uint32_t n, uint32_t value) {
    BRIMA_ASSERT(work->out_pending_bits < 32);
    BRIMA_ASSERT(n <= 32 && (n == 32 || value >> n == 0));
    work->out_pending |= static_cast<uint64_t>(value) << work->out_pending_bits;
    work->out_pending_bits += n;
    if (work->out_pending_bits >= 32) MoveBestBytes(work);
}

void PutLiteral(CompressBestWork* work, uint8_t byte);
void PutCopy(CompressBestWork* work, uint32_t length, uint32_t distance);

// The end code, the last byte completed with 0 bits, and the last write.
void FinishBestOutput(CompressBestWork* work);

}  // namespace brima::best
