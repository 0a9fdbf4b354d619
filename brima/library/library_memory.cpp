// SPDX-License-Identifier: MIT
// The one-shot calls: the engine between two memory buffers.
//
// The engine pulls its input through a read function and pushes its output through a write
// function; here both work on the caller's buffers. The engine cannot be stopped in the
// middle of a stream, so when the output buffer is full the read function reports the end of
// the input from then on: the compressor then ends its stream within a block, the
// decompressor stops at its next refill, and the call answers BRIMA_OUTPUT_TOO_SMALL without
// doing the rest of the work. Nothing is allocated unless the caller passes no work area.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "brima/library/brimaengine.h"

namespace {

// Bits a token may take per input byte it covers, at the most: a literal under the longest
// text code (flag bit and 13 code bits), or a plain binary literal (flag bit and 8 bits).
// Every copy takes fewer per byte (a 2-byte copy at most 14 bits), so a stream of literals
// only is the largest one.
constexpr size_t TEXT_LITERAL_BITS_MAX = 14;
constexpr size_t BINARY_LITERAL_BITS = 9;
// Mode byte, dictionary-size byte, and the 16-bit end code with its byte completed.
constexpr size_t STREAM_HEAD_BYTES = 2;
constexpr size_t END_CODE_BITS = 16;

struct MemoryPipe {
    const uint8_t* in;
    size_t in_size;
    size_t in_pos = 0;
    uint8_t* out;
    size_t out_capacity;
    size_t out_size = 0;
    bool overflow = false;
};

uint32_t ReadMemory(uint8_t* buffer, uint32_t* size, void* user) {
    auto* pipe = static_cast<MemoryPipe*>(user);
    if (pipe->overflow) return 0;  // no use going on: end the engine's work early
    size_t count = pipe->in_size - pipe->in_pos;
    if (count > *size) count = *size;
    if (count > 0) std::memcpy(buffer, pipe->in + pipe->in_pos, count);
    pipe->in_pos += count;
    return static_cast<uint32_t>(count);
}

void WriteMemory(uint8_t* buffer, uint32_t* size, void* user) {
    auto* pipe = static_cast<MemoryPipe*>(user);
    size_t count = *size;
    if (count > pipe->out_capacity - pipe->out_size) {
        count = pipe->out_capacity - pipe->out_size;
        pipe->overflow = true;
    }
    if (count > 0) std::memcpy(pipe->out + pipe->out_size, buffer, count);
    pipe->out_size += count;
}

// True when a[0..a_size) and b[0..b_size) share a byte. The addresses are compared as
// numbers, and by differences, so no end is computed that could wrap.
bool Overlap(const void* a, size_t a_size, const void* b, size_t b_size) {
    if (a_size == 0 || b_size == 0) return false;
    const auto x = reinterpret_cast<uintptr_t>(a);
    const auto y = reinterpret_cast<uintptr_t>(b);
    return x >= y ? x - y < b_size : y - x < a_size;
}

// Runs one call with the caller's work area, or with one of its own for the call.
template <typename Work, typename Call>
int WithWork(Work* work, Work* (*create)(), void (*release)(Work*), Call call) {
    if (work != nullptr) return call(work);
    Work* own = create();
    if (own == nullptr) return BRIMA_NO_MEMORY;
    const int result = call(own);
    release(own);
    return result;
}

}  // namespace

extern "C" {

size_t brima_compress_bound(size_t size, unsigned mode) {
    const size_t bits = mode == BRIMA_MODE_BINARY ? BINARY_LITERAL_BITS : TEXT_LITERAL_BITS_MAX;
    const size_t limit = std::numeric_limits<size_t>::max();
    if (size > (limit - END_CODE_BITS - 7) / bits - STREAM_HEAD_BYTES) return 0;
    return STREAM_HEAD_BYTES + (size * bits + END_CODE_BITS + 7) / 8;
}

}  // extern "C"

namespace {

// One compressor's one-shot call: the caller's buffers as the stream's two ends.
template <typename Work, typename Stream>
int CompressInMemory(const void* in, size_t in_size, void* out, size_t out_capacity,
                     size_t* out_size, Work* work, Work* (*create)(), void (*release)(Work*),
                     Stream stream) {
    if ((in == nullptr && in_size > 0) || out == nullptr || out_size == nullptr) {
        return BRIMA_BAD_ARGUMENT;
    }
    if (Overlap(in, in_size, out, out_capacity)) return BRIMA_OVERLAPPING_BUFFERS;
    MemoryPipe pipe{static_cast<const uint8_t*>(in), in_size, 0, static_cast<uint8_t*>(out),
                    out_capacity};
    const int result = WithWork(work, create, release, [&](Work* w) { return stream(w, &pipe); });
    if (result != BRIMA_OK) return result;
    if (pipe.overflow) return BRIMA_OUTPUT_TOO_SMALL;
    *out_size = pipe.out_size;
    return BRIMA_OK;
}

}  // namespace

extern "C" {

int brima_compress(const void* in, size_t in_size, void* out, size_t out_capacity, size_t* out_size,
                   unsigned mode, unsigned dictionary_size, brima_compress_work* work) {
    return CompressInMemory(
        in, in_size, out, out_capacity, out_size, work, brima_compress_work_create,
        brima_compress_work_free, [&](brima_compress_work* w, MemoryPipe* pipe) {
            return brima_compress_stream(ReadMemory, WriteMemory, w, pipe, mode, dictionary_size);
        });
}

int brima_compress_best(const void* in, size_t in_size, void* out, size_t out_capacity,
                        size_t* out_size, unsigned mode, unsigned dictionary_size,
                        brima_best_work* work) {
    return CompressInMemory(in, in_size, out, out_capacity, out_size, work, brima_best_work_create,
                            brima_best_work_free, [&](brima_best_work* w, MemoryPipe* pipe) {
                                return brima_compress_best_stream(ReadMemory, WriteMemory, w, pipe,
                                                                  mode, dictionary_size);
                            });
}

int brima_compress_level(const void* in, size_t in_size, void* out, size_t out_capacity,
                         size_t* out_size, unsigned mode, unsigned dictionary_size, int level) {
    if ((in == nullptr && in_size > 0) || out == nullptr || out_size == nullptr) {
        return BRIMA_BAD_ARGUMENT;
    }
    if (Overlap(in, in_size, out, out_capacity)) return BRIMA_OVERLAPPING_BUFFERS;
    MemoryPipe pipe{static_cast<const uint8_t*>(in), in_size, 0, static_cast<uint8_t*>(out),
                    out_capacity};
    const int result =
        brima_compress_stream_level(ReadMemory, WriteMemory, &pipe, mode, dictionary_size, level);
    if (result != BRIMA_OK) return result;
    if (pipe.overflow) return BRIMA_OUTPUT_TOO_SMALL;
    *out_size = pipe.out_size;
    return BRIMA_OK;
}

int brima_decompress(const void* in, size_t in_size, void* out, size_t out_capacity,
                     size_t* out_size, brima_decompress_work* work) {
    if ((in == nullptr && in_size > 0) || (out == nullptr && out_capacity > 0) ||
        out_size == nullptr) {
        return BRIMA_BAD_ARGUMENT;
    }
    if (Overlap(in, in_size, out, out_capacity)) return BRIMA_OVERLAPPING_BUFFERS;
    MemoryPipe pipe{static_cast<const uint8_t*>(in), in_size, 0, static_cast<uint8_t*>(out),
                    out_capacity};
    const int result =
        WithWork(work, brima_decompress_work_create, brima_decompress_work_free,
                 [&](brima_decompress_work* w) {
                     return brima_decompress_stream(ReadMemory, WriteMemory, w, &pipe);
                 });
    *out_size = pipe.out_size;
    if (pipe.overflow) return BRIMA_OUTPUT_TOO_SMALL;
    return result;
}

}  // extern "C"
