// SPDX-License-Identifier: MIT
// fileio::File: one open stdio stream with a large buffer of its own, closed when it goes.
//
// Every job of our libraries and of the `brima` command reads and writes whole files in blocks
// of a few KiB; with stdio's default buffer every few blocks would be a system call, so each
// stream gets STREAM_BUFFER_SIZE bytes (when that much memory cannot be had, the stream keeps
// stdio's own buffer and still works). Closing reports the errno of a failed flush or close, as
// on a full disk, so that no caller reports such a file as written.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>

namespace fileio {

inline constexpr std::size_t STREAM_BUFFER_SIZE = 256 * 1024;

struct File {
    std::FILE* stream = nullptr;     // null while nothing is open
    std::unique_ptr<char[]> buffer;  // the stream's stdio buffer; must outlive the stream

    File() = default;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File() { Close(); }

    bool is_open() const { return stream != nullptr; }
    // Closes the stream: 0, or the errno of the failed flush or close (EIO when the system
    // gave none). Closing a File that is not open does nothing and gives 0.
    int Close();
};

// Takes over a stream that is open already (a standard stream, a temporary file) and gives it
// the same large buffer; call it before the first read or write of the stream.
void Adopt(std::FILE* stream, File* out);

}  // namespace fileio
