// SPDX-License-Identifier: MIT
// Reading ahead: the thread's loop and the caller's copy out of the ring.
#include "fileio/read_ahead.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <system_error>

namespace fileio {
namespace {

// Runs on the reading thread and numbers blocks from 0, as the caller's side does. It ends after
// publishing a slot marked last, or when WaitForRoom gives false.
void ReadLoop(ReadAhead* r) {
    for (uint64_t n = 0; WaitForRoom(&r->ring, n); ++n) {
        errno = 0;
        BlockRing::Slot slot;
        slot.count = std::fread(BlockAt(&r->ring, n), 1, STAGE_BLOCK_SIZE, r->source);
        // fread comes back short only at the end or on an error, so a short count marks the last
        // block. A source of exactly two blocks therefore yields a third slot with count 0.
        if (slot.count < STAGE_BLOCK_SIZE) {
            slot.last = true;
            if (std::ferror(r->source)) slot.error = errno != 0 ? errno : EIO;
        }
        Publish(&r->ring, slot);
        if (slot.last) return;
    }
}

bool IsRegularFile(std::FILE* f) {
    struct stat st {};
    const int fd = fileno(f);
    return fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

// The block in hand is used up: the hook sees it, the ring gets it back.
void HandBack(ReadAhead* r) {
    // The hook runs before Release, because afterwards the reading thread may refill this place in
    // the ring.
    if (r->on_delivered != nullptr && r->delivered > 0)
        r->on_delivered(BlockAt(&r->ring, r->block), r->delivered, r->hook_param);
    Release(&r->ring);
    r->holding = false;
    r->delivered = 0;
    ++r->block;
}

}  // namespace

bool StartReadAhead(std::FILE* source, BlockHook on_delivered, void* hook_param, ReadAhead* r) {
    if (!IsRegularFile(source) || !AllocateRing(&r->ring, READ_AHEAD_BLOCKS)) return false;
    r->source = source;
    r->start = ftello(source);
    r->on_delivered = on_delivered;
    r->hook_param = hook_param;
    try {
        // The thread starts last, since ReadLoop uses the ring and source at once.
        r->reader = std::thread(ReadLoop, r);
    } catch (const std::system_error&) {
        r->ring.memory.reset();
        return false;
    }
    return true;
}

std::size_t ReadAheadBytes(ReadAhead* r, uint8_t* to, std::size_t want) {
    std::size_t got = 0;
    while (got < want && !r->ended) {
        if (!r->holding) {
            if (!WaitForBlock(&r->ring, r->block)) {
                r->ended = true;
                break;
            }
            r->holding = true;
        }
        const BlockRing::Slot slot = SlotOf(&r->ring, r->block);
        // The smaller of what is still wanted and what the block still holds: with 100 bytes
        // wanted and 30 left, 30 are copied and the next turn takes 70 from the following block.
        const std::size_t n = std::min(want - got, slot.count - r->delivered);
        std::memcpy(to + got, BlockAt(&r->ring, r->block) + r->delivered, n);
        got += n;
        r->delivered += n;
        r->delivered_total += n;
        if (r->delivered < slot.count) continue;
        // The last block is not handed back: it stays held, and FinishReadAhead shows it to the
        // hook.
        if (slot.last) {
            r->ended = true;
            r->end_error = slot.error;
        } else {
            HandBack(r);
        }
    }
    // Asked past the last byte: here a direct read would have met the failure.
    if (got < want && r->end_error != 0) {
        r->failed = true;
        r->error = r->end_error;
    }
    return got;
}

void FinishReadAhead(ReadAhead* r) {
    CloseRing(&r->ring);
    // Until the join the reading thread may be inside fread, so the stream's position can be
    // changed only after it.
    if (r->reader.joinable()) r->reader.join();
    if (r->holding && r->on_delivered != nullptr && r->delivered > 0)
        r->on_delivered(BlockAt(&r->ring, r->block), r->delivered, r->hook_param);
    r->holding = false;
    r->delivered = 0;
    // With start 16 and 100 bytes delivered the stream goes to 116, however far the thread had
    // read. An unknown start leaves the position alone.
    if (r->start >= 0)
        fseeko(r->source, r->start + static_cast<off_t>(r->delivered_total), SEEK_SET);
}

}  // namespace fileio
