// Compressing and restoring between two streams that are already open: the steps of
// PKCompressFile and PKDecompressFile from the header placeholder (or the header read) to the
// CRC check, written once so that the REXX functions and the command-line front end write and
// read exactly the same bytes.
//
// A job leaves both streams open. The caller opened them (a failed open is its SourceFailed or
// DestinationFailed) and closes them afterwards; a failed close of the destination, as on a
// full disk, is folded in with FoldDestinationClose, so such a file is never reported as
// written. A job answers a FileResult (call_results.h) with the precedence given there, and
// with it the errno of the read, write, flush or close that failed (0 when the result is not a
// failed transfer, or the system gave no reason), so a front end can say "No space left on
// device". Only the front ends turn results into texts or statuses.
//
// An optional observer hears the running count of source bytes after every block read (for a
// progress display); the engine and the adapters never see it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "brima/functions/call_results.h"
#include "brima/functions/crc_header.h"

namespace brima {

struct ReadObserver {
    void (*notify)(uint64_t bytes_read, void* param) = nullptr;  // null: nobody listens
    void* param = nullptr;
};

struct CompressJobSettings {
    bool with_header;    // write the 12-byte CRC header in front of the stream
    uint32_t mode;       // MODE_TEXT or MODE_BINARY
    uint32_t dict_size;  // passed to the engine unchecked (it accepts 1024, 2048, 4096)
};

struct CompressJobOutcome {
    FileResult result;
    int error;     // errno of a failed transfer (SourceFailed, DestinationFailed), else 0
    uint32_t crc;  // CRC-32 of the bytes read; meaningful when result is Ok
};

// Writes the header placeholder when asked, compresses source into destination behind it, and
// on success seeks back to fill the header's CRC field (so a header needs a seekable
// destination positioned at its start). A failed job leaves the placeholder in place.
CompressJobOutcome CompressFileJob(std::FILE* source, std::FILE* destination,
                                   const CompressJobSettings& settings,
                                   ReadObserver observer = {});

struct DecompressJobOutcome {
    FileResult result;            // Ok, or CrcMismatch when the CRC texts differ
    int error;                    // errno of a failed transfer, else 0
    uint32_t crc;                 // CRC-32 of the bytes written; meaningful for Ok, CrcMismatch
    std::string computed_text;    // ComputedCrcText(crc), for Ok and CrcMismatch
    std::string header_crc_text;  // the header's CRC text (with a header only)
};

// Restores the stream at source's position into destination and, when the caller read a
// header in front of it (header not null; ReadCrcHeader), compares the CRC texts. The header
// is read by the caller before it opens the destination, the order the REXX function keeps.
DecompressJobOutcome DecompressFileJob(std::FILE* source, std::FILE* destination,
                                       const CrcHeader* header, ReadObserver observer = {});

// Turns a result into DestinationFailed, with close_error as its errno, when the destination's
// close failed (close_error not 0), unless the job had already failed on the source or for
// want of a work area, which are reported as they are.
void FoldDestinationClose(FileResult* result, int* error, int close_error);

}  // namespace brima
