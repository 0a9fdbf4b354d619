// SPDX-License-Identifier: MIT
// The results of a compress or restore job, typed, and the one table that says what each
// means to the two front ends.
//
// Below the front ends a job answers a FileResult. The REXX glue turns it into the result
// string of PKCompressFile or PKDecompressFile (its text column); the `brima` command turns it
// into a message and an exit status (its meaning and status columns; the status is 0 for
// success and 1 for every failure, as gzip has it, a CRC mismatch included). No other place
// spells a result text or a status.
//
// Precedence when several things fail in one job: a failed read, then a failed open or write
// of the destination, then the engine's own code (which the failed transfer explains).
// DestinationIsSource has a row of its own, with the REXX text of DestinationFailed, because
// no errno says why such a destination is refused and a message must.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "brima/engine/brima_engine.h"

namespace brima {

enum class FileResult {
    Ok,                   // the job ran to its end
    BadDictionarySize,    // engine code 1: the size is not 1024, 2048 or 4096, or the
                          // stream's dictionary-size byte is not 4, 5 or 6
    BadMode,              // engine code 2: the stream's mode byte is not 0 or 1; also a header
                          // (read with the header flag) whose words are not 12 and 9
    ShortInput,           // engine code 3: too little input to hold a stream; also a source
                          // that ends inside the header
    Truncated,            // engine code 4: the stream ends before its end code
    SourceFailed,         // the source cannot be opened (a directory included) or a read failed
    DestinationFailed,    // the destination cannot be opened, or a write, flush or close failed
    DestinationIsSource,  // the destination is the source file (another name, a link of it)
    NoWorkArea,           // the engine's work area cannot be allocated
    CrcMismatch,          // restored, but the data's CRC text differs from the header's
};

struct FileResultRow {
    FileResult result;
    const char* rexx_text;  // the REXX result string
    const char* meaning;    // a short description, for messages
    int exit_status;        // the `brima` command's exit status
};

inline constexpr int EXIT_SUCCESS_STATUS = 0;
inline constexpr int EXIT_FAILURE_STATUS = 1;

// One row per FileResult, in declaration order.
inline constexpr std::array<FileResultRow, 10> FILE_RESULTS = {{
    {FileResult::Ok, "0", "done", EXIT_SUCCESS_STATUS},
    {FileResult::BadDictionarySize, "1", "unsupported dictionary size", EXIT_FAILURE_STATUS},
    {FileResult::BadMode, "2", "not a compressed stream (bad mode or header)", EXIT_FAILURE_STATUS},
    {FileResult::ShortInput, "3", "too short to be a compressed stream", EXIT_FAILURE_STATUS},
    {FileResult::Truncated, "4", "compressed data ends before its end code", EXIT_FAILURE_STATUS},
    {FileResult::SourceFailed, "20", "cannot open or read the source", EXIT_FAILURE_STATUS},
    {FileResult::DestinationFailed, "21", "cannot create or write the destination",
     EXIT_FAILURE_STATUS},
    {FileResult::DestinationIsSource, "21", "it is the source file", EXIT_FAILURE_STATUS},
    {FileResult::NoWorkArea, "22", "out of memory for the work area", EXIT_FAILURE_STATUS},
    {FileResult::CrcMismatch, "30", "CRC mismatch", EXIT_FAILURE_STATUS},
}};

constexpr bool TableFollowsTheEnum() {
    for (std::size_t i = 0; i < FILE_RESULTS.size(); ++i)
        if (static_cast<std::size_t>(FILE_RESULTS[i].result) != i) return false;
    return true;
}
static_assert(TableFollowsTheEnum(), "FILE_RESULTS must list every FileResult in order");

constexpr const FileResultRow& RowOf(FileResult result) {
    return FILE_RESULTS[static_cast<std::size_t>(result)];
}
constexpr const char* RexxText(FileResult result) { return RowOf(result).rexx_text; }
constexpr const char* Meaning(FileResult result) { return RowOf(result).meaning; }
constexpr int ExitStatus(FileResult result) { return RowOf(result).exit_status; }

// The engine's result code as a FileResult (0 to 4; any other code is taken as truncation,
// which the engine does not give).
constexpr FileResult FromEngineCode(uint32_t code) {
    switch (code) {
        case RESULT_OK: return FileResult::Ok;
        case RESULT_BAD_DICTIONARY_SIZE: return FileResult::BadDictionarySize;
        case RESULT_BAD_MODE: return FileResult::BadMode;
        case RESULT_SHORT_INPUT: return FileResult::ShortInput;
        default: return FileResult::Truncated;
    }
}

}  // namespace brima
