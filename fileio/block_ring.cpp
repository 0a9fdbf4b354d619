// SPDX-License-Identifier: MIT
// The ring's waits and hand-overs, under its one lock.
#include "fileio/block_ring.h"

#include <new>

namespace fileio {

bool AllocateRing(BlockRing* ring, std::size_t blocks) {
    ring->blocks = blocks;
    ring->memory.reset(new (std::nothrow) uint8_t[blocks * STAGE_BLOCK_SIZE]);
    return ring->memory != nullptr;
}

BlockRing::Slot& SlotOf(BlockRing* ring, uint64_t n) { return ring->slots[n % ring->blocks]; }

uint8_t* BlockAt(BlockRing* ring, uint64_t n) {
    return ring->memory.get() + (n % ring->blocks) * STAGE_BLOCK_SIZE;
}

bool WaitForRoom(BlockRing* ring, uint64_t n) {
    std::unique_lock<std::mutex> hold(ring->lock);
    // With 4 blocks and 2 released, blocks 2 to 5 pass and block 6 waits. The subtraction is
    // unsigned, so an n below consumed would wrap and wait too.
    ring->changed.wait(hold, [&] { return ring->closed || n - ring->consumed < ring->blocks; });
    return !ring->closed;
}

void Publish(BlockRing* ring, BlockRing::Slot slot) {
    {
        std::lock_guard<std::mutex> hold(ring->lock);
        // Filled before the count moves and under the same lock, so a consumer that sees the new
        // count also sees this slot and the block's bytes.
        SlotOf(ring, ring->produced) = slot;
        ++ring->produced;
    }
    ring->changed.notify_all();
}

bool WaitForBlock(BlockRing* ring, uint64_t n) {
    std::unique_lock<std::mutex> hold(ring->lock);
    ring->changed.wait(hold, [&] { return ring->closed || n < ring->produced; });
    // Tests the count, not closed, so blocks published before the ring closed can still be taken.
    return n < ring->produced;
}

void Release(BlockRing* ring) {
    {
        std::lock_guard<std::mutex> hold(ring->lock);
        // The producer may now overwrite that block, so the consumer must have finished with its
        // bytes.
        ++ring->consumed;
    }
    ring->changed.notify_all();
}

void CloseRing(BlockRing* ring) {
    {
        std::lock_guard<std::mutex> hold(ring->lock);
        ring->closed = true;
    }
    ring->changed.notify_all();
}

}  // namespace fileio
