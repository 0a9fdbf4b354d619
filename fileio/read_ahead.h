// SPDX-License-Identifier: MIT
// fileio::ReadAhead: a source stream read ahead in large blocks on a thread of its own, handed
// to the caller in the small pieces it asks for.
//
// The reading thread freads whole STAGE_BLOCK_SIZE blocks (stdio then reads straight into the
// block, behind whatever it had buffered already, such as a header the caller read first)
// while the caller works on the blocks before; the caller's pieces are copied out of the ring,
// one copy, as from stdio's own buffer. Each block, once all its bytes have been handed out,
// is shown to an optional hook on the caller's thread (for a checksum over large spans: the
// hook sees exactly the bytes delivered, once each, in order).
//
// Only a regular file is read ahead: a read from a pipe or a terminal may wait for ever for
// bytes that the caller never asks for, and the job could not end. StartReadAhead refuses any
// other stream (and a ring or thread that cannot be had); the caller then reads the stream
// itself as before.
//
// When reading ahead ends, the stream is set back to just behind the bytes delivered, where
// direct reads would have left it, so a caller can read on from there (what follows a stream).
//
// A failed read is told where it happened: the bytes before it are delivered, and the failure,
// with the errno of that read, once the caller asks for more. Bytes beyond what the caller asked
// for are read but never looked at, so an error there is never reported.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <sys/types.h>
#include <thread>

#include "fileio/block_ring.h"

namespace fileio {

// The reading side runs ahead by this many blocks. A source is read at least as fast as any
// engine takes it, so a few blocks are enough to cover the moments when the reading thread
// waits for a processor of a busy machine.
inline constexpr std::size_t READ_AHEAD_BLOCKS = 4;

using BlockHook = void (*)(const uint8_t* bytes, std::size_t count, void* param);

struct ReadAhead {
    std::FILE* source = nullptr;
    off_t start = -1;  // the stream's position when reading ahead began (-1: unknown)
    BlockRing ring;
    std::thread reader;
    BlockHook on_delivered = nullptr;  // caller's thread, each block once its bytes are out
    void* hook_param = nullptr;
    // The caller's side, touched by the caller's thread only.
    uint64_t block = 0;            // number of the block being delivered
    bool holding = false;          // that block has been taken from the ring
    std::size_t delivered = 0;     // its bytes handed out so far
    uint64_t delivered_total = 0;  // bytes handed out in all
    bool ended = false;            // the last block is out: every later read delivers nothing
    int end_error = 0;             // errno of the read that ended the source (0: its end)
    int error = 0;                 // errno of the failed read, once the caller has reached it
    bool failed = false;           // the caller has reached a failed read
};

// Starts reading source ahead; false (and nothing started) when it is not a regular file or
// no ring or thread can be had. On true, FinishReadAhead must follow.
bool StartReadAhead(std::FILE* source, BlockHook on_delivered, void* hook_param, ReadAhead* r);
// Copies up to want bytes, as one fread would: fewer only at the end or at a failed read.
std::size_t ReadAheadBytes(ReadAhead* r, uint8_t* to, std::size_t want);
// Stops the thread, shows the hook the delivered part of the block in hand and sets the stream
// just behind the bytes delivered.
void FinishReadAhead(ReadAhead* r);

}  // namespace fileio
