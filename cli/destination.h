// Where the result of one FILE goes, and the checks before anything is written there.
//
// Standard output (with -c, for input "-", or "-o -") is written directly, except that a
// compressed stream with the CRC header goes through a spool first: the header's CRC field is
// filled after the whole input was read, and standard output may be a pipe. The spool is an
// unlinked temporary file in $TMPDIR (or /tmp), copied out at the end, so standard output gets
// exactly the bytes a named output would hold.
//
// A named output is refused when it exists, unless -f; and always when it is the input under
// any name, since renaming over it would replace the data being read. It is written through
// SafeOutput (safe_output.h), so a refusal or a failure leaves an existing file as it was.
// An existing output that is not a regular file (/dev/null, a device, a FIFO) holds nothing
// that could be lost and could not be renamed over: it is written directly, without -f.
#pragma once

#include <string>

#include "fileio/file.h"
#include "cli/input.h"
#include "cli/options.h"
#include "cli/report.h"
#include "cli/safe_output.h"

namespace brima_cli {

struct Destination {
    bool to_stdout = false;
    std::string shown;             // the name for messages ("standard output" for stdout)
    SafeOutput safe;               // a named output's temporary file
    fileio::File spool;            // stdout's spool, when one is needed
    fileio::File direct;           // an existing output that is not a regular file
    fileio::File* file = nullptr;  // what the job writes: one of the above, or stdout's
};

// Checks and opens the destination `name` ("-" for standard output) for the input `in`;
// `needs_seek`: the job fills a header afterwards. False after a message in *r.
bool OpenDestination(const Options& o, const std::string& name, const Input& in, bool needs_seek,
                     Report* r, Destination* d);

// After a job that succeeded: the named output gets the input's bits and times and is renamed
// into place (synced first when the source is to be removed); stdout gets the spool and is
// flushed. False after a message in *r (the temporary file is then gone).
bool FinishDestination(const Options& o, const Input& in, Report* r, Destination* d);

// After a job that failed: the temporary file goes, an existing destination stays.
void AbandonDestination(Destination* d);

// The system's reason for errno `error`; "Input/output error" when there is none.
std::string Reason(int error);

}  // namespace brima_cli
