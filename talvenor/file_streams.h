// The stdio streams of one encode or decode call, closed on every path.
//
// A source that is a directory is refused when it is opened: reading it would only fail later.
// Closing an output stream reports a failed flush or close (a full disk, say), so a call never
// reports such a file as written. A failed open leaves errno as the open set it.
#pragma once

#include <cstdio>

namespace talvenor {

struct StdFile {
    std::FILE* file = nullptr;

    StdFile() = default;
    StdFile(const StdFile&) = delete;
    StdFile& operator=(const StdFile&) = delete;
    ~StdFile() { Close(); }
    // Flushes and closes the stream; false when either failed. A closed stream stays closed.
    bool Close();
};

// Opens name (NUL-terminated) with mode "rb"; false when it cannot be opened or is a directory.
bool OpenSource(const char* name, StdFile* out);
// Opens name with mode "wb+", created or truncated; false when it cannot be opened.
bool OpenOutput(const char* name, StdFile* out);

// True when name exists and is the very file that the open stream reads.
bool IsSameFile(const char* name, std::FILE* open_file);
// True when both names exist and are the same file.
bool AreSameFile(const char* first, const char* second);

// fwrite that reports a short write.
bool WriteAll(std::FILE* file, const void* data, std::size_t size);

}  // namespace talvenor
