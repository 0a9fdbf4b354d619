// SPDX-License-Identifier: MIT
// The slow paths of the bit writer: the block write and the end of the stream.
#include "brima/engine/compress/compress_bits.h"

#include <cstring>

namespace brima {

void FlushOutput(BitSink& sink) {
    uint32_t size = COMPRESS_OUTPUT_BLOCK;
    CompressWork* work = sink.work;
    work->write_fn(work->out_buffer, &size, work->user_param);
    sink.bytes -= COMPRESS_OUTPUT_BLOCK;
    std::memmove(work->out_buffer, work->out_buffer + COMPRESS_OUTPUT_BLOCK, sink.bytes);
}

void FinishOutput(BitSink& sink) {
    CompressWork* work = sink.work;
    if (sink.pending_bits != 0) {
        work->out_buffer[sink.bytes++] = static_cast<uint8_t>(sink.pending);
        sink.pending = 0;
        sink.pending_bits = 0;
    }
    work->out_bytes = sink.bytes;
    work->write_fn(work->out_buffer, &work->out_bytes, work->user_param);
}

}  // namespace brima
