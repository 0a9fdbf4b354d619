// SPDX-License-Identifier: MIT
// Where the result of one FILE goes, and the checks before anything is written there.
//
// A named output is refused when anything exists under its name (a file, a link, a FIFO, a
// device), unless -f; and always when it is the input under any name, since renaming over it
// would replace the data being read. It is written through SafeOutput (safe_output.h), so a
// refusal or a failure leaves an existing file as it was, and without -f the result is put in
// place only where nothing has appeared meanwhile. With -f an existing output that is not a
// regular file (a device, a FIFO) is written into as it is.
//
// Standard output (with -c, for input "-", or named as "-", /dev/stdout or /dev/fd/1) and any
// other open descriptor named as /dev/fd/N are written as they are, never replaced or renamed
// over. The CRC header in front of a compressed stream is known only once the whole input was
// read, so for such an output (and for a device or FIFO written in place) the header comes one
// of three ways, the cheapest that fits:
// - into a regular file that is not opened for appending, the placeholder is written and the
//   CRC filled in at its place afterwards;
// - else, from an input that is a regular file, the input is read once for its CRC first and
//   the complete header written in front of the stream;
// - else (a pipe into a pipe) the whole output passes through a spool, an unlinked temporary
//   file in $TMPDIR (or /tmp), and is copied out at the end. Its failures name the spool.
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>

#include "fileio/file.h"
#include "cli/input.h"
#include "cli/options.h"
#include "cli/report.h"
#include "cli/safe_output.h"

namespace brima::cli {

// How the CRC header of a compressed stream gets its CRC.
enum class HeaderWay {
    BY_JOB,    // the job writes the placeholder and fills it (a temporary file, the spool), or
               // there is no header
    IN_PLACE,  // the command writes the placeholder into the open file and fills it afterwards
    KNOWN,     // the command reads the input for its CRC first and writes the whole header
};

struct Destination {
    bool to_stdout = false;        // an open descriptor (standard output, /dev/fd/N)
    std::string shown;             // the name for messages ("standard output" for stdout)
    SafeOutput safe;               // a named output's temporary file
    fileio::File direct;           // /dev/fd/N, or an existing device or FIFO (with -f)
    fileio::File* open = nullptr;  // the output written as it is: stdout's or direct; else null
    fileio::File spool;            // the spool, when one is needed
    std::string spool_shown;       // the spool's name for messages
    fileio::File* file = nullptr;  // what the job writes: one of the above
    HeaderWay header = HeaderWay::BY_JOB;
    off_t header_at = 0;     // IN_PLACE: where the header starts
    uint32_t known_crc = 0;  // KNOWN: the input's CRC, read before the stream was made

    // The name the job's write failures are reported under.
    const std::string& JobShown() const { return spool.is_open() ? spool_shown : shown; }
};

// Checks and opens the destination `name` ("-" for standard output) for the input `in`;
// `with_header`: a compressed stream with the CRC header goes there. False after a message in
// *r.
bool OpenDestination(const Options& o, const std::string& name, const Input& in, bool with_header,
                     Report* r, Destination* d);

// Before a compression job: writes what the command's part of the header is (IN_PLACE, KNOWN;
// `in_shown` names the input when reading it for its CRC fails). False after a message in *r.
bool StartHeader(Destination* d, Input* in, const std::string& in_shown, Report* r);
// After a compression job that succeeded with `crc`: fills the header in place, or checks that
// the CRC written in front is the data's (it differs when the input changed meanwhile). False
// after a message in *r.
bool EndHeader(Destination* d, uint32_t crc, const std::string& in_shown, Report* r);

// After a job that succeeded: the named output gets the input's owner, bits and times and is
// put in place (synced first when the source is to be removed); an open output gets the spool
// and is flushed. False after a message in *r (the temporary file is then gone).
bool FinishDestination(const Options& o, const Input& in, Report* r, Destination* d);

// After a job that failed: the temporary file goes, an existing destination stays.
void AbandonDestination(Destination* d);

// The system's reason for errno `error`; "Input/output error" when there is none.
std::string Reason(int error);

}  // namespace brima::cli
