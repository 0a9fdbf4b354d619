// Opening and closing the two files of one BRIMA call.
//
// Each stream gets a large buffer of its own: the engine moves 2 KiB and 4 KiB blocks, and
// stdio's default buffer would turn every few of them into a system call. A source that is a
// directory is refused at open time (reading it would only fail later, after the destination
// had been created). Closing the destination reports a failed flush or close, as on a full
// disk, so the caller never reports such a file as written.
#pragma once

#include <cstdio>
#include <memory>
#include <string_view>

namespace brima {

inline constexpr std::size_t FILE_BUFFER_SIZE = 256 * 1024;

struct BufferedFile {
    std::FILE* file = nullptr;
    std::unique_ptr<char[]> buffer;  // stdio buffer; must outlive the stream

    BufferedFile() = default;
    BufferedFile(const BufferedFile&) = delete;
    BufferedFile& operator=(const BufferedFile&) = delete;
    ~BufferedFile() { Close(); }
    // Closes the stream; 0, or the errno of a failed flush or close (EIO when none was given).
    int Close();
};

// "rb"; false when the file cannot be opened, is a directory, or the name holds a NUL.
bool OpenSourceFile(std::string_view name, BufferedFile* out);
// "wb" (created or truncated); false when it cannot be opened or the name holds a NUL.
bool OpenDestinationFile(std::string_view name, BufferedFile* out);

}  // namespace brima
