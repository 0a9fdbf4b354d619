// SPDX-License-Identifier: MIT
// The optimal parse's bit writer (see compress_best_output.h).
#include "brima/engine/compress/compress_best_output.h"

namespace brima::best {
namespace {

void WriteBlock(CompressBestWork* work, uint32_t bytes) {
    uint32_t size = bytes;
    work->write_fn(work->out_buffer, &size, work->user_param);
    work->out_bytes = 0;
}

// Flushing comes before the store, so out_bytes may rest at BEST_OUTPUT_BLOCK between calls.
void PutByte(CompressBestWork* work, uint8_t byte) {
    if (work->out_bytes == BEST_OUTPUT_BLOCK) WriteBlock(work, BEST_OUTPUT_BLOCK);
    work->out_buffer[work->out_bytes++] = byte;
}

}  // namespace

void StartBestOutput(CompressBestWork* work) {
    work->out_pending = 0;
    work->out_pending_bits = 0;
    work->out_bytes = 0;
    // The header bytes bypass the bit word, so they must precede every token.
    PutByte(work, static_cast<uint8_t>(work->chosen_mode));
    PutByte(work, static_cast<uint8_t>(work->chosen_dict_bits));
}

// Leaves 0 to 7 bits pending: 35 bits give four bytes and keep 3.
void MoveBestBytes(CompressBestWork* work) {
    while (work->out_pending_bits >= 8) {
        PutByte(work, static_cast<uint8_t>(work->out_pending));
        work->out_pending >>= 8;
        work->out_pending_bits -= 8;
    }
}

// The shift leaves bit 0 clear, which marks a literal; binary byte 0x41 goes out as 0x82 in 9
// bits.
void PutLiteral(CompressBestWork* work, uint8_t byte) {
    if (work->chosen_mode == MODE_TEXT)
        PutBestBits(work, 1 + LiteralCodeLength[byte],
                    static_cast<uint32_t>(LiteralCode[byte]) << 1);
    else
        PutBestBits(work, BINARY_LITERAL_BITS, static_cast<uint32_t>(byte) << 1);
}

void PutCopy(CompressBestWork* work, uint32_t length, uint32_t distance) {
    PutBestBits(work, CopyLength.bits[length], CopyLength.value[length]);
    const uint32_t low_bits = length == SHORT_COPY ? SHORT_COPY_LOW_BITS : work->chosen_dict_bits;
    // Distance must be at least 1, or this wraps. With 6 low bits, distance 300 gives value 299:
    // high 4, low 43.
    const uint32_t value = distance - 1;
    const uint32_t high = value >> low_bits;
    PutBestBits(work, DistanceCodeLength[high], DistanceCode[high]);
    PutBestBits(work, low_bits, value & ((1u << low_bits) - 1));
}

void FinishBestOutput(CompressBestWork* work) {
    PutBestBits(work, END_CODE_BITS, END_CODE_VALUE);
    // PutBestBits moves bytes only from 32 pending bits up, so whole bytes may still wait here.
    MoveBestBytes(work);
    if (work->out_pending_bits != 0) {
        PutByte(work, static_cast<uint8_t>(work->out_pending));
        work->out_pending_bits = 0;
    }
    WriteBlock(work, work->out_bytes);
}

}  // namespace brima::best
