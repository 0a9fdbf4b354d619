// SPDX-License-Identifier: MIT
// The two adapters through which the engine reads one open file and writes another, and the
// context they share. The adapter on the uncompressed side folds every byte it moves into the
// running CRC-32, so when the engine returns (and the staging below has ended) the register
// covers exactly the uncompressed bytes in stream order.
//
// The engine moves 2048 or 4096 bytes a call. A job may stage either stream: the source read
// ahead and the destination written behind, each in large blocks on a thread of its own
// (fileio/read_ahead.h, fileio/write_behind.h), so the engine's calls are memory copies and
// the kernel's copying of file pages runs beside the engine. The CRC then goes over large
// spans: the bytes delivered, once each block is used up, on the engine's thread; the bytes
// written, block by block, on the writing thread. A stream that cannot be staged (a pipe for
// a source, no memory or thread to be had) is read or written directly, block by block, as
// the engine asks.
//
// The engine cannot hear of I/O errors (its callbacks return counts only), so the adapters
// remember them in the context; the working functions turn them into results afterwards, and
// a failed transfer is never reported as success.
#pragma once

#include <cstdint>
#include <cstdio>

#include "fileio/read_ahead.h"
#include "fileio/write_behind.h"

namespace brima {

struct FileCallbackContext {
    uint32_t crc_over_input;  // non-zero: CRC over bytes read from source; zero: over bytes written
    std::FILE* source;        // open for reading; opened and closed by the caller of the engine
    std::FILE* destination;   // open for writing when WriteDestination is called; opened (by
                              // the file job, at its first byte) and closed outside the adapters
    uint32_t crc;             // running register: started at CRC32_START, inverted after the run;
                              // while the destination is staged the writing thread owns it
    bool read_failed;         // a read of source failed (not its end)
    bool write_failed;        // a write to destination was short; later writes are skipped
    int read_error;           // errno of the failed read (0 when none, or none was given)
    int write_error;          // errno of the failed write (0 when none, or none was given)
    fileio::ReadAhead* read_ahead = nullptr;      // set while the source is read ahead
    fileio::WriteBehind* write_behind = nullptr;  // set while the destination is written behind
    // With the bytes written behind, the CRC over them is folded on the writing thread, unless
    // this is set: a restore on several threads leaves the engine's thread the less busy one.
    bool crc_where_written = false;
};

// ReadFunc: one block read of up to *size bytes; returns the count delivered (0 at the end).
uint32_t ReadSource(uint8_t* buffer, uint32_t* size, void* context);
// WriteFunc: one block write of *size bytes.
void WriteDestination(uint8_t* buffer, uint32_t* size, void* context);

// Reads the source ahead through r from here on. False when it cannot (the adapters then read
// the stream directly). Call EndStaging before the context is read or the source touched.
bool StageSource(FileCallbackContext* ctx, fileio::ReadAhead* r);
// Writes the destination (open, set in ctx) behind through w from here on. False when it
// cannot; a failed flush of what the stream held is then noted as a failed write.
bool StageDestination(FileCallbackContext* ctx, fileio::WriteBehind* w);
// Writes bytes that are no part of the data (a header) to the destination, outside the CRC.
void WriteOutsideCrc(FileCallbackContext* ctx, const uint8_t* bytes, std::size_t count);
// True once a write has failed, also one that the writing thread has just met.
bool WriteHasFailed(const FileCallbackContext& ctx);
// Ends the staging of both streams: every byte is written or its failure noted, and the CRC
// covers every byte delivered or written. The streams are then the caller's again.
void EndStaging(FileCallbackContext* ctx);

}  // namespace brima
