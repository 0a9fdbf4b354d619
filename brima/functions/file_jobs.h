// Compressing and restoring between two streams that are already open: the steps of
// PKCompressFile and PKDecompressFile from the header placeholder (or the header read) to the
// CRC check, written once so that the REXX functions and the command-line front end write and
// read exactly the same bytes.
//
// A job leaves both streams open. The caller opened them (a failed open is its "20" or "21")
// and closes them afterwards; a failed close of the destination, as on a full disk, is folded
// in with FoldDestinationClose, so such a file is never reported as written. Results are the
// texts of call_results.h, or an engine code in decimal, with the same precedence as the REXX
// functions: a failed read, then a failed write, then the engine's own code.
//
// An optional observer hears the running count of source bytes after every block read (for a
// progress display); the engine and the adapters never see it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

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
    std::string result;  // "0" on success
    uint32_t crc;        // CRC-32 of the bytes read; meaningful when result is "0"
};

// Writes the header placeholder when asked, compresses source into destination behind it, and
// on success seeks back to fill the header's CRC field (so a header needs a seekable
// destination positioned at its start). A failed job leaves the placeholder in place.
CompressJobOutcome CompressFileJob(std::FILE* source, std::FILE* destination,
                                   const CompressJobSettings& settings,
                                   ReadObserver observer = {});

struct DecompressJobOutcome {
    std::string result;           // "0" on success, "30" when the CRC texts differ
    uint32_t crc;                 // CRC-32 of the bytes written; meaningful for "0" and "30"
    std::string computed_text;    // ComputedCrcText(crc), for "0" and "30"
    std::string header_crc_text;  // the header's CRC text (with a header only)
};

// Restores the stream at source's position into destination and, when the caller read a
// header in front of it (header not null; ReadCrcHeader), compares the CRC texts. The header
// is read by the caller before it opens the destination, the order the REXX function keeps.
DecompressJobOutcome DecompressFileJob(std::FILE* source, std::FILE* destination,
                                       const CrcHeader* header, ReadObserver observer = {});

// Turns a result into "21" when the destination's close failed, unless the job had already
// failed on the source ("20") or for want of a work area ("22"), which the REXX functions
// report as they are.
void FoldDestinationClose(std::string* result, bool closed_ok);

}  // namespace brima
