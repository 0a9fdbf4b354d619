// SPDX-License-Identifier: MIT
// Compressing and restoring from an open source into a destination: the steps of
// PKCompressFile and PKDecompressFile from the header (written or read) to the CRC check,
// written once so that the REXX functions and the `brima` command write and read exactly the
// same bytes and keep the same rules.
//
// Nothing is touched before it is checked. A job opens its destination itself, by name, with
// fileio::OpenDestination against the source (the directory, same-file and mode rules live
// there), and only when it is about to write its first byte: the engine checks its arguments
// and the stream's first bytes before it writes anything, and a restore with the header flag
// checks the header first. So an unsupported dictionary size, a source that is not a
// compressed stream (results BadDictionarySize, BadMode, ShortInput), a source whose first read
// fails, or no work area, leave an existing destination exactly as it was and create none. A
// restore that succeeds or is truncated without writing a byte still creates its (empty)
// destination. Once a write has failed the source is not read further.
//
// A caller whose destination is open already (a standard stream, a spool) passes it open; the
// job then writes into it as it is.
//
// A job leaves the streams open; the caller closes them afterwards and folds a failed close of
// the destination (a full disk shows there) in with FoldDestinationClose, so such a file is
// never reported as written. A job answers a FileResult (call_results.h, which gives the
// precedence when several things fail) and the errno of the open, read, write, flush or close
// that failed (0 when the result is not a failed transfer), so a front end can say "No space
// left on device". Only the front ends turn results into texts or statuses.
//
// An optional observer hears the running count of source bytes after every block read (for a
// progress display); the engine and the adapters never see it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "brima/jobs/call_results.h"
#include "fileio/file.h"

namespace brima {

struct ReadObserver {
    void (*notify)(uint64_t bytes_read, void* param) = nullptr;  // null: nobody listens
    void* param = nullptr;
};

// Where a job writes: the caller's File, and the name the job opens it by when it is not open
// yet. The caller owns the File and closes it after the job.
struct JobDestination {
    std::string_view name;  // used only when file is not open
    fileio::File* file;
};

struct CompressJobSettings {
    bool with_header;    // write the 12-byte CRC header in front of the stream
    uint32_t mode;       // MODE_TEXT or MODE_BINARY (levels 7-9: also BEST_MODE_AUTO)
    uint32_t dict_size;  // checked by the engine: 1024, 2048, 4096 (levels 7-9: BEST_DICT_AUTO)
    // Which compressor: by default (level 6) CompressStream, which PKCompressFile runs.
    // threads other than 1 (0: one per core) runs CompressStreamParallel, whose stream is the
    // same byte for byte. Other levels (1 to 9, CompressStreamAtLevelWith) run on one thread and
    // write other streams: faster and larger below 6, smaller and slower above (9: the best).
    uint32_t threads = 1;
    uint32_t level = 6;
};

struct CompressJobOutcome {
    FileResult result;
    int error;     // errno of a failed open or transfer, else 0
    uint32_t crc;  // CRC-32 of the bytes read; meaningful when result is Ok
};

// Writes the header placeholder when asked, compresses source into the destination behind it,
// and on success seeks back to fill the header's CRC field (so a header needs a seekable
// destination, positioned at its start when the caller passes it open). A job that fails
// after its first write leaves the placeholder unfilled.
CompressJobOutcome CompressFileJob(std::FILE* source, JobDestination destination,
                                   const CompressJobSettings& settings, ReadObserver observer = {});

struct DecompressJobOutcome {
    FileResult result;            // Ok, or CrcMismatch when the CRC texts differ
    int error;                    // errno of a failed open or transfer, else 0
    uint32_t crc;                 // CRC-32 of the bytes written; meaningful for Ok, CrcMismatch
    std::string computed_text;    // ComputedCrcText(crc), for Ok and CrcMismatch
    std::string header_crc_text;  // the header's CRC text (with a header only)
    uint64_t stream_bytes;        // input bytes the stream took, header not counted (for Ok
                                  // and CrcMismatch); what the reads delivered beyond it
                                  // follows the stream (DecompressStreamCounted)
};

// Restores the stream at source's position into the destination. With with_header the source
// starts with a CRC header: one that ends inside its 12 bytes is ShortInput, one whose words
// are not 12 and 9 is BadMode (not this format), either way before anything is written; after
// the restore the CRC texts are compared. threads other than 1 (0: one per core) runs
// DecompressStreamParallel, which writes the same bytes with the same result, but reads the
// source ahead of the stream: up to about 100 KiB per thread of what follows the stream may
// have been read (stream_bytes says where it ended).
DecompressJobOutcome DecompressFileJob(std::FILE* source, JobDestination destination,
                                       bool with_header, ReadObserver observer = {},
                                       uint32_t threads = 1);

// Turns a result into DestinationFailed, with close_error as its errno, when the destination's
// close failed (close_error not 0), unless the job had already failed on the source, on its
// destination or for want of a work area, which are reported as they are.
void FoldDestinationClose(FileResult* result, int* error, int close_error);

}  // namespace brima
