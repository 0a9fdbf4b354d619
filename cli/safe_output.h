// SPDX-License-Identifier: MIT
// Writing a named output so that nothing is lost: the data goes into a new temporary file in
// the destination's folder, which is renamed over the destination only once the whole stream
// was written, flushed, closed and checked. Until then the destination, if it exists, is
// untouched; a failed run removes the temporary file, and so does every signal that ends the
// process and can be caught.
//
// The temporary files of a run are kept in one registry. The signals are blocked in every
// thread and taken by one watcher thread (sigwait), which removes every registered file under
// the registry's lock and then dies of the same signal. Creating and registering a file, and
// renaming and unregistering it, happen under that lock, so a signal finds each output either
// complete under its final name or listed for removal, never half-way.
//
// SIGPIPE and SIGXFSZ are the kernel's answer to one thread's write (to a pipe without a
// reader, beyond `ulimit -f`); blocked, they leave the write failing with EPIPE or EFBIG
// instead. The command hands such a failure to EndOnWriteSignal, which sends the process the
// signal the write would have brought, so the run ends as it would by default, by that signal,
// and the watcher removes the files first.
#pragma once

#include <cstdio>
#include <string>
#include <sys/stat.h>

#include "fileio/file.h"

namespace brima::cli {

// Blocks the signals, starts the watcher and notes the process's umask (for outputs
// that have no source to take their permission bits from). Called once, before any other
// thread starts. `on_signal` (may be null) runs in the watcher after the files are removed,
// before the process ends: the progress line is wiped there.
void PrepareSafeOutputs(void (*on_signal)());

// For a write that failed with `error`: when it is the failure of a signal being watched
// (EPIPE: SIGPIPE; EFBIG under a file size limit: SIGXFSZ), ends the run by that signal, after
// the watcher has removed the temporary files; else returns.
void EndOnWriteSignal(int error);

struct SafeOutput {
    std::string final_name;  // where the data goes in the end
    std::string temp_name;   // "" when no temporary file exists
    fileio::File file;       // open on the temporary file while writing
};

// Creates the temporary file beside final_name (mode 0600 until Commit); false with errno
// set when the folder does not take one.
bool CreateSafeOutput(const std::string& final_name, SafeOutput* out);

// Gives the temporary file the source's owner and group (where the process may set them),
// permission bits and times (without a source, the bits a new file gets under the umask),
// syncs it when `sync` is asked (before a source is removed), closes it and puts it in place:
// with `replace` renamed over final_name, else only where nothing is at final_name (EEXIST when
// something appeared there while the command ran), then (with `sync`) syncs the folder. False
// with errno set when any step failed; the temporary file is then gone and the destination as
// it was, except when only the folder's sync failed: the destination is then complete, but
// its placing may not last a crash.
bool CommitSafeOutput(SafeOutput* out, const struct stat* source, bool sync, bool replace);

// Closes and removes the temporary file (nothing when there is none).
void DiscardSafeOutput(SafeOutput* out);

}  // namespace brima::cli
