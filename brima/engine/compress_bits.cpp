// Bit writer of the compressor, one byte at a time: OR the new bits into the byte being
// filled, store the overflow into the next one, flush at 2048 complete bytes. The bytes of
// out_buffer above the one being filled are always 0, which the OR relies on.
#include "brima/engine/compress_bits.h"

#include <cstring>

namespace brima {

void PutBits(CompressWork* work, uint32_t n, uint32_t value) {
    if (n > 8) {
        PutBits(work, 8, value & 0xFFu);
        n -= 8;
        value >>= 8;
    }
    const uint32_t old_bits = work->out_bits;
    work->out_buffer[work->out_bytes] |= static_cast<uint8_t>(value << old_bits);
    if (old_bits + n > 8) {
        ++work->out_bytes;
        work->out_buffer[work->out_bytes] = static_cast<uint8_t>(value >> (8 - old_bits));
        work->out_bits = old_bits + n - 8;
    } else {
        work->out_bits = (old_bits + n) & 7u;
        if (work->out_bits == 0) ++work->out_bytes;
    }
    if (work->out_bytes >= COMPRESS_OUTPUT_BLOCK) FlushOutput(work);
}

void FlushOutput(CompressWork* work) {
    uint32_t size = COMPRESS_OUTPUT_BLOCK;
    work->write_fn(work->out_buffer, &size, work->user_param);
    const uint8_t filling = work->out_buffer[work->out_bytes];
    const uint8_t past_block = work->out_buffer[COMPRESS_OUTPUT_BLOCK];
    work->out_bytes -= COMPRESS_OUTPUT_BLOCK;
    std::memset(work->out_buffer, 0, sizeof work->out_buffer);
    if (work->out_bytes > 0) work->out_buffer[0] = past_block;
    if (work->out_bits != 0) work->out_buffer[work->out_bytes] = filling;
}

}  // namespace brima
