// The parallel compressor: one input compressed on several threads into exactly the stream
// that CompressStream writes for it, byte for byte.
//
// The caller's functions are called only on the caller's thread: the reads are those that
// CompressStream makes (the same sizes in the same order, each block asked for until it holds
// 4096 bytes or a read returns 0, none after a 0), and the writes are those it makes (2048
// bytes from the work area's out_buffer, then one last write with out_bytes as its size word).
// Only the interleaving differs: the input is read ahead of the encoding, so reads of later
// blocks come before writes of earlier ones. The buffer of a read lies in memory of the call's
// own, not in the work area.
//
// Unlike CompressStream, a parallel call allocates: chunk buffers and one work area per
// thread, at most a fixed amount for the thread count (ParallelCompressMemory), whatever the
// input's size; threads are started as chunks come, so a short input uses few. If the memory
// or a first thread cannot be had, the call is CompressStream itself.
#pragma once

#include <cstdint>

#include "brima/engine/brima_engine.h"

namespace brima {

// Input blocks of 4096 bytes per chunk, the unit of work handed to a thread: 256 KiB, small
// enough that the threads finish their last chunks close together, large enough that a
// chunk's start (its window rebuilt, the stream's parse meeting the worker's) costs little.
// The first chunk of each thread is a quarter of that, so that all start soon.
inline constexpr uint32_t PARALLEL_CHUNK_BLOCKS = 64;
// A chunk spans at least this many blocks, so that every chunk but the first starts where a
// block's candidates no longer depend on where encoding entered it.
inline constexpr uint32_t PARALLEL_MIN_CHUNK_BLOCKS = 2;
// Thread counts above this are taken as this.
inline constexpr uint32_t PARALLEL_MAX_THREADS = 256;

struct ParallelShape {
    uint32_t threads = 0;  // worker threads; 0 for one per core
    uint32_t chunk_blocks = PARALLEL_CHUNK_BLOCKS;  // below PARALLEL_MIN_CHUNK_BLOCKS: that
};

// CompressStream on `threads` worker threads (0: one per core). Same arguments, results and
// stream as CompressStream; refused arguments call neither function and allocate nothing.
uint32_t CompressStreamParallel(ReadFunc read_fn, WriteFunc write_fn, CompressWork* work,
                                void* user_param, const uint32_t* mode, const uint32_t* dict_size,
                                uint32_t threads);

// The same with the chunk size chosen too: tests and fuzzing take small chunks so that short
// inputs cross many of them.
uint32_t CompressStreamParallelShaped(ReadFunc read_fn, WriteFunc write_fn, CompressWork* work,
                                      void* user_param, const uint32_t* mode,
                                      const uint32_t* dict_size, const ParallelShape& shape);

// Bytes a parallel call of this shape reserves beside the caller's work area (an upper bound:
// the room for each chunk's bits is sized for the worst case and mostly never touched).
uint64_t ParallelCompressMemory(const ParallelShape& shape);

}  // namespace brima
