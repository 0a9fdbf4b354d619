// SPDX-License-Identifier: MIT
// An editor's files as bytes: read whole, and written by replacing the file at once.
//
// Writing goes to a temporary file in the same folder, which is flushed to disk and then
// renamed over the file, so a failed or interrupted save leaves the old file whole. A file
// that existed keeps its permission bits; a new one gets 0666 less the umask, as any editor's.
#pragma once

#include <string>
#include <string_view>

namespace host {

enum class FileReadResult {
    READ,
    MISSING,  // no such file: an editor opens a new, empty text under the name
    FAILED,   // not a regular file, or not readable
};

// `error` says why on failure, in words for a message.
FileReadResult ReadFileBytes(const std::string& name, std::string& bytes, std::string& error);
bool WriteFileReplacing(const std::string& name, std::string_view bytes, std::string& error);

}  // namespace host
