// SPDX-License-Identifier: MIT
// fileio::BlockRing: a few large blocks of bytes passed between two threads of one job, the
// producer filling them in turn and the consumer emptying them in the same order.
//
// The engine of a job moves a few KiB per call; a system call per few KiB, or a caller that
// waits while the kernel copies a file's pages, would cost a good part of its speed. So the
// reading side of a job reads its source ahead on a thread of its own, and the writing side
// writes behind on another, each through a ring of blocks of STAGE_BLOCK_SIZE bytes (each side
// chooses how many, at most MAX_STAGE_BLOCKS): while the caller's thread works in one block,
// the other thread reads or writes the others. The two threads meet once per block (a lock and
// a wake-up per STAGE_BLOCK_SIZE bytes), never per engine call. The rings are the whole of a
// job's staging memory, so a job takes the same memory for a file of 1 MiB and one of 4 GiB.
//
// Block n of the stream lives at place n % blocks. The producer may fill block n once the
// consumer has released block n - blocks; the consumer may take block n once the
// producer has published it. Either side may close the ring, which wakes the other.
#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

namespace fileio {

inline constexpr std::size_t STAGE_BLOCK_SIZE = 256 * 1024;
inline constexpr std::size_t MAX_STAGE_BLOCKS = 16;

struct BlockRing {
    // What the producer says of a block when it publishes it.
    struct Slot {
        std::size_t count = 0;  // bytes of the block that hold data
        bool last = false;      // no block follows (the source ended, or its read failed)
        int error = 0;          // errno of the read that failed behind this block's bytes
    };
    std::size_t blocks = 0;                      // places in the ring, set when it is allocated
    std::unique_ptr<uint8_t[]> memory;           // blocks * STAGE_BLOCK_SIZE bytes
    std::array<Slot, MAX_STAGE_BLOCKS> slots{};  // by place
    uint64_t produced = 0;                       // blocks published; guarded by lock
    uint64_t consumed = 0;                       // blocks released; guarded by lock
    bool closed = false;                         // one side has stopped; guarded by lock
    std::mutex lock;
    std::condition_variable changed;  // any of the three above moved
};

// Takes the memory of a ring of blocks places (1 to MAX_STAGE_BLOCKS); false when it cannot
// be had.
bool AllocateRing(BlockRing* ring, std::size_t blocks);
// The slot of block n.
BlockRing::Slot& SlotOf(BlockRing* ring, uint64_t n);
uint8_t* BlockAt(BlockRing* ring, uint64_t n);

// Producer: waits until block n may be filled; false when the ring was closed.
bool WaitForRoom(BlockRing* ring, uint64_t n);
// Producer: publishes the next block with what it holds.
void Publish(BlockRing* ring, BlockRing::Slot slot);
// Consumer: waits until block n is published; false when the ring was closed before it was.
bool WaitForBlock(BlockRing* ring, uint64_t n);
// Consumer: hands the oldest published block back to the producer.
void Release(BlockRing* ring);
// Either side: stops the ring; every wait returns.
void CloseRing(BlockRing* ring);

}  // namespace fileio
