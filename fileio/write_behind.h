// SPDX-License-Identifier: MIT
// fileio::WriteBehind: a destination stream written behind the caller, in large blocks, on a
// thread of its own.
//
// The caller's small pieces are copied into the block being filled (one copy, as into stdio's
// own buffer); every full block goes to the writing thread, which shows it to an optional hook
// (for a checksum over large spans, off the caller's thread) and then writes it: with write(2)
// straight to the stream's descriptor, or with fwrite when the stream has none. The stream is
// flushed when writing behind starts, so what the caller had put into it comes first, and its
// stdio buffer stays empty; once FinishWriteBehind has returned, the caller may use the stream
// again (seek, write, flush, close) as if it had written every byte itself.
//
// The first failed write is kept with its errno; the blocks after it are shown to the hook
// but not written. The caller hears of the failure from WriteBehindFailed a few blocks late,
// and for certain from FinishWriteBehind.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <thread>

#include "fileio/block_ring.h"
#include "fileio/read_ahead.h"

namespace fileio {

// A stream written as fast as a restore makes its bytes may fall behind by this many blocks
// (4 MiB); a caller whose bytes come slower passes fewer to StartWriteBehind. A restore makes
// its bytes faster than the kernel takes them into the page cache some of the time, and on a
// busy machine the writing thread may wait several milliseconds for a processor; measured on
// one (bench/LOG.md), 4 blocks left the engine waiting for room about 25 times in 200 MB,
// 8 blocks a few times, 16 blocks about never.
inline constexpr std::size_t WRITE_BEHIND_BLOCKS = 16;

struct WriteBehind {
    std::FILE* destination = nullptr;
    int fd = -1;  // the stream's descriptor, -1 when it has none (then fwrite)
    BlockRing ring;
    std::thread writer;
    BlockHook on_block = nullptr;  // writing thread, each block before it is written
    void* hook_param = nullptr;
    uint64_t block = 0;               // caller: number of the block being filled
    bool holding = false;             // caller: that block may be filled (there was room)
    std::size_t filled = 0;           // caller: its bytes so far
    std::atomic<bool> failed{false};  // a write failed; set by the writing thread
    int error = 0;                    // its errno; written by the writing thread before failed
};

// Flushes destination and starts the writing thread; false (nothing started, the stream as it
// was) when the flush fails (error then holds its errno) or no ring or thread can be had
// (error 0). On true, FinishWriteBehind must follow.
// blocks: places in the ring, 1 to MAX_STAGE_BLOCKS.
bool StartWriteBehind(std::FILE* destination, std::size_t blocks, BlockHook on_block,
                      void* hook_param, WriteBehind* w, int* error);
void WriteBehindBytes(WriteBehind* w, const uint8_t* bytes, std::size_t count);
bool WriteBehindFailed(const WriteBehind* w);
// Writes what is left, stops the thread: 0, or the errno of the first failed write.
int FinishWriteBehind(WriteBehind* w);

}  // namespace fileio
