// SPDX-License-Identifier: MIT
// Opening the files of one job, by the rules that every library and the `brima` command share.
//
// - A source that is a directory is refused when it is opened (EISDIR). It would open and then
//   fail on its first read, after the destination had been touched.
// - A destination is opened without truncating it, checked against the source by identity (the
//   device and inode of the two open files, so another name, a symbolic link or a hard link of
//   the source is caught as well as the same name), and truncated only after the check. A
//   destination that is the source is refused and left exactly as it was.
// - A new destination is created with the source's permission bits (those of a regular source;
//   0666 for a pipe, a terminal or no source), from which the process's umask then takes away
//   as from any new file. An existing destination keeps its own mode.
//
// A name is a view of the caller's characters; one that holds a NUL names no file (EINVAL).
// Every failure comes with the errno that explains it, for a front end's message.
#pragma once

#include <cstdio>
#include <string_view>
#include <sys/types.h>

#include "fileio/file.h"

namespace fileio {

// Opens name for reading ("rb"): 0, or the errno of the failure (EISDIR for a directory).
int OpenSource(std::string_view name, File* out);

enum class DestinationStatus {
    Opened,       // open for writing, emptied when it is a regular file
    Failed,       // could not be opened (or emptied); error says why
    IsTheSource,  // the very file that source reads: refused, nothing changed
};

struct DestinationOutcome {
    DestinationStatus status;
    int error;  // errno when Failed, else 0
};

// Opens name for writing ("wb" in effect) by the rules above. source is the open source stream
// (null when there is none to compare with: the new file then gets 0666).
DestinationOutcome OpenDestination(std::string_view name, std::FILE* source, File* out);

// The second half of OpenDestination, for a caller that opens the descriptor its own way (for
// example beneath a folder, without following links): fd is open for writing and was not
// truncated (created, when new, with NewFileMode). Checks it against source, empties it when it
// is a regular file, and gives it to out as a stream. fd is closed on every failure; on success
// out owns it.
DestinationOutcome AdoptDestination(int fd, std::FILE* source, File* out);

// True when other_fd is the regular file that source_fd reads (same device and inode).
bool IsSameFile(int source_fd, int other_fd);

// The permission bits a new destination gets for a source (source_fd -1: none).
mode_t NewFileMode(int source_fd);

}  // namespace fileio
