// SPDX-License-Identifier: MIT
// One input of `brima`, a named file or standard input, as a stream that can give back the
// bytes it delivered last.
//
// The decompressor reads its input in blocks and stops at the stream's end code somewhere in
// the last block, so after a member the bytes behind it have been taken already. They matter:
// they are the next member (`cat a.cmp b.cmp`) or trailing garbage. A pipe cannot be rewound,
// so the input keeps the last HISTORY_SIZE bytes it delivered and can put any number of them
// back (Unread), for a file and a pipe alike; a regular file is also read again from the file
// when more is put back than that (a restore on threads reads far ahead). The stream handed to the
// engine (`file`) is a stdio stream over that history (fopencookie) with a buffer of STREAM_BUFFER
// bytes, so the engine's small reads do not each reach the history; what that buffer holds and its
// reader has not taken yet counts as not delivered (Consumed, Unread). The named file or standard
// input below keeps its own large buffer.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <sys/stat.h>

namespace brima::cli {

// The stream's own buffer, and the history: more than that buffer and what the decompressor
// can have read past a stream's end (an input block and a refill) together.
inline constexpr std::size_t STREAM_BUFFER = 32 * 1024;
inline constexpr std::size_t HISTORY_SIZE = STREAM_BUFFER + 32 * 1024;

struct InputState;  // the history and the stream below it

struct Input {
    std::FILE* file = nullptr;  // what the jobs read
    bool standard = false;      // it is standard input
    struct stat st {};          // of the file or of standard input
    std::unique_ptr<InputState> state;

    Input();
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;
    // The number of bytes delivered so far (read and not put back).
    uint64_t Consumed() const;
    // Puts back the last `count` delivered bytes; false when more than the history holds.
    bool Unread(uint64_t count);
    // The errno of a read that failed (not the end of the input); 0 when none did.
    int ReadError() const;
    // Whether the input can be read for its CRC before it is read for its data: a regular file
    // of which nothing has been taken yet.
    bool CanReadTwice() const;
    // Reads from where the input stands to its end for the CRC-32 of those bytes, leaving it
    // where it stands; false with errno set when a read failed.
    bool CrcAhead(uint32_t* crc) const;
};

// Notes which of standard input and output the caller closed, and puts /dev/null on them so
// that no file opened later takes their descriptor and is then read or written as if it were
// the standard stream. Called once, before anything is opened.
void GuardStandardStreams();
// True when the caller closed standard input (fd 0) or output (fd 1).
bool StandardStreamClosed(int fd);

// How a named file is opened: `no_follow` refuses a symbolic link (ELOOP), `no_wait` opens a
// FIFO without waiting for its writer (to be refused on its status, not read).
struct OpenRules {
    bool no_follow = false;
    bool no_wait = false;
};

// Opens a named file ("-" is standard input) for reading; false with errno set. A folder is
// refused with EISDIR, a closed standard input with EBADF.
bool OpenInput(const std::string& name, Input* in, OpenRules rules = {});

}  // namespace brima::cli
