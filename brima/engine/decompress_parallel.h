// The parallel decompressor: one stream restored on several threads to exactly what
// DecompressStream gives for it: the same bytes, written in the same 4096-byte blocks and one
// last write of 0 to 4095 bytes, and the same result code, for damaged and cut streams too.
//
// Nothing in the stream marks where a token starts, and a token may copy from the 4096 bytes
// before it. So the input is cut into chunks, and a worker decodes each chunk from the chunk's
// first bit, a guess at a token's start, with the history unknown: a byte copied from before
// the chunk's first bytes is kept as a marker (where it lies), filled in once the chunk before
// is restored. Two decodings of one stream from different bits meet, usually after a few
// tokens, and once at a token start at the same bit they go on alike. So a worker decodes on
// past its chunk's end until its tokens meet those of the next chunk's decoding, and the next
// chunk is taken only from that bit on; what its worker decoded before is dropped. The
// caller's thread takes the chunks in order, fills their markers, writes their bytes, and
// decodes by itself where a chunk cannot be taken (a meeting not found within the room a
// worker has for it, or a chunk whose output filled its buffer). Only the decoding taken from
// the stream's first bit on decides where the stream ends: a worker meets false end codes and
// damaged bits alike, and they count only if that decoding reaches them.
//
// The caller's functions are called on the caller's thread only. The writes are exactly those
// of DecompressStream. The reads are those of DecompressStream for a stream whose header is
// refused, and otherwise reads of 2048 bytes as DecompressStream asks, but ahead of the
// decoding: they may go on past the stream's end (up to the end of the input). With RESULT_OK
// the reported stream_bytes is where the stream ended, as DecompressStreamCounted says.
//
// Unlike DecompressStream, a parallel call allocates: a fixed number of chunks in flight, each
// with its input, its output (a bounded buffer) and its markers, whatever the input. If the
// memory or a thread cannot be had, or the input is one chunk or less, the call is
// DecompressStream itself.
#pragma once

#include <cstdint>

#include "brima/engine/brima_engine.h"

namespace brima {

// Compressed bytes per chunk: about 250 KiB of text output, small enough that the threads end
// close together, large enough that a chunk's start (the meeting) costs little.
inline constexpr uint32_t PARALLEL_DECOMPRESS_CHUNK = 64u << 10;
inline constexpr uint32_t PARALLEL_DECOMPRESS_MAX_THREADS = 256;

struct ParallelDecompressShape {
    uint32_t threads = 0;                               // worker threads; 0: one per core
    uint32_t chunk_bytes = PARALLEL_DECOMPRESS_CHUNK;  // at least 1
};

// What a parallel call saw, for tests and the benchmark.
struct ParallelDecompressStats {
    uint64_t chunks = 0;          // chunks decoded by workers
    uint64_t taken = 0;           // chunks taken from a meeting with the chunk before
    uint64_t dropped_tokens = 0;  // tokens decoded before the meeting in the chunks taken
    uint64_t dropped_max = 0;     // the most in one chunk
    uint64_t overrun_tokens = 0;  // tokens decoded past a chunk's end until the meeting
    uint64_t overrun_max = 0;
    uint64_t own_tokens = 0;      // tokens the caller's thread decoded itself
    bool parallel = false;        // false: the call was DecompressStream
};

// DecompressStream on `threads` worker threads (0: one per core).
uint32_t DecompressStreamParallel(ReadFunc read_fn, WriteFunc write_fn, DecompressWork* work,
                                  void* user_param, uint32_t threads);

// The same with the chunk size chosen (tests take tiny chunks, so that short inputs cross
// many), where the stream ended (as DecompressStreamCounted says), and what the call saw;
// stream_bytes and stats may be null.
uint32_t DecompressStreamParallelShaped(ReadFunc read_fn, WriteFunc write_fn,
                                        DecompressWork* work, void* user_param,
                                        const ParallelDecompressShape& shape,
                                        uint64_t* stream_bytes, ParallelDecompressStats* stats);

// Bytes a parallel call of this shape may allocate at most beside the caller's work area.
uint64_t ParallelDecompressMemory(const ParallelDecompressShape& shape);

}  // namespace brima
