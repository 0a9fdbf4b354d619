// The IN and OUT operands of `brima` as open streams: a file name, opened by the same
// functions that the REXX functions use, or "-" for standard input or output, which get the
// same large stdio buffer.
//
// Compressed output with the CRC header needs a destination that can be rewound to fill the
// header's CRC field once the whole input has been read. Standard output may be a pipe, or a
// file opened for appending, so for "-" with the header the job writes into a spool instead:
// an anonymous temporary file in $TMPDIR (or /tmp), unlinked as soon as it is created, whose
// bytes are then copied to standard output. Standard output thus receives exactly the bytes
// that a named OUT would hold, header included.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "fileio/file.h"

namespace brima_cli {

inline constexpr std::string_view STANDARD_STREAM = "-";

// Both return false when the operand cannot be opened; *reason then says why. A named OUT is
// left closed: the file job opens it (fileio::OpenDestination against the source, with the
// same-file check and the new file's mode) when it is about to write its first byte, so a run
// that fails before leaves an existing file as it was.
bool OpenInput(std::string_view operand, fileio::File* out, std::string* reason);
bool OpenOutput(std::string_view operand, fileio::File* out, std::string* reason);

// True when OUT is standard output redirected onto the very file that source reads: writing
// it would destroy the input. (A named OUT that is the input is refused by OpenOutput.)
bool OutputIsSource(std::FILE* source, std::string_view out_operand);

// The size of a regular file; 0 for pipes, terminals and anything else of unknown length.
uint64_t KnownSize(std::FILE* stream);

// The unlinked temporary file described above, opened for update.
bool OpenSpool(fileio::File* out, std::string* reason);
// Copies the whole spool, from its start, to destination; false on a read or write error.
bool CopySpool(std::FILE* spool, std::FILE* destination);

}  // namespace brima_cli
