// SPDX-License-Identifier: MIT
// Writing behind: the thread's loop and the caller's copy into the ring.
#include "fileio/write_behind.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <unistd.h>

namespace fileio {
namespace {

// 0, or the errno of the failure (EIO when the system gave none).
int WriteAll(WriteBehind* w, const uint8_t* bytes, std::size_t count) {
    errno = 0;
    if (w->fd < 0)
        return std::fwrite(bytes, 1, count, w->destination) == count ? 0 : errno != 0 ? errno : EIO;
    // write may take only part of a block, so the loop goes on from the first byte not taken. A
    // call interrupted before it wrote anything is repeated, and a result of 0 counts as EIO.
    while (count > 0) {
        const ssize_t n = write(w->fd, bytes, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 && errno != 0 ? errno : EIO;
        bytes += n;
        count -= static_cast<std::size_t>(n);
    }
    return 0;
}

void WriteLoop(WriteBehind* w) {
    for (uint64_t n = 0; WaitForBlock(&w->ring, n); ++n) {
        const std::size_t count = SlotOf(&w->ring, n).count;
        const uint8_t* bytes = BlockAt(&w->ring, n);
        if (w->on_block != nullptr) w->on_block(bytes, count, w->hook_param);
        // After a failure blocks are still taken and released, so a caller waiting for room is not
        // stuck. Relaxed order is enough here, as this thread is the one that sets the flag.
        if (!w->failed.load(std::memory_order_relaxed)) {
            const int error = WriteAll(w, bytes, count);
            if (error != 0) {
                w->error = error;
                // The release store comes after error is set, so a thread that sees failed with an
                // acquire load also sees the errno.
                w->failed.store(true, std::memory_order_release);
            }
        }
        Release(&w->ring);
    }
}

// The block being filled is full, or the end has come: hand it to the writing thread.
void HandOver(WriteBehind* w) {
    BlockRing::Slot slot;
    slot.count = w->filled;
    // The slot carries the count, because the final block may be partly filled. Once published,
    // the block belongs to the writing thread and the caller must not write to it.
    Publish(&w->ring, slot);
    ++w->block;
    w->filled = 0;
    w->holding = false;
}

}  // namespace

bool StartWriteBehind(std::FILE* destination, std::size_t blocks, BlockHook on_block,
                      void* hook_param, WriteBehind* w, int* error) {
    *error = 0;
    errno = 0;
    if (std::fflush(destination) != 0) {
        *error = errno != 0 ? errno : EIO;
        return false;
    }
    if (!AllocateRing(&w->ring, blocks)) return false;
    w->destination = destination;
    w->fd = fileno(destination);
    w->on_block = on_block;
    w->hook_param = hook_param;
    try {
        // All fields that WriteLoop reads are set before the thread starts.
        w->writer = std::thread(WriteLoop, w);
    } catch (const std::system_error&) {
        w->ring.memory.reset();
        return false;
    }
    return true;
}

void WriteBehindBytes(WriteBehind* w, const uint8_t* bytes, std::size_t count) {
    while (count > 0) {
        if (!w->holding) {
            // Waits here when the writing thread is a whole ring behind, which bounds the memory
            // in use.
            WaitForRoom(&w->ring, w->block);
            w->holding = true;
        }
        // A piece may span blocks: with 10 bytes of space left and 25 to store, 10 complete this
        // block and 15 open the next.
        const std::size_t n = std::min(count, STAGE_BLOCK_SIZE - w->filled);
        std::memcpy(BlockAt(&w->ring, w->block) + w->filled, bytes, n);
        w->filled += n;
        bytes += n;
        count -= n;
        if (w->filled == STAGE_BLOCK_SIZE) HandOver(w);
    }
}

// Reads only the flag and not error, so relaxed order will do; the errno comes from
// FinishWriteBehind.
bool WriteBehindFailed(const WriteBehind* w) { return w->failed.load(std::memory_order_relaxed); }

int FinishWriteBehind(WriteBehind* w) {
    // A partly filled block is published before the ring is closed, and with nothing filled no
    // empty block is sent. The result is read after the join, when every write has been tried or
    // skipped.
    if (w->filled > 0) HandOver(w);
    CloseRing(&w->ring);
    if (w->writer.joinable()) w->writer.join();
    return w->failed.load(std::memory_order_acquire) ? w->error : 0;
}

}  // namespace fileio
