// The stdio streams of one encode or decode call, closed on every path.
//
// A source that is a directory is refused when it is opened: reading it would only fail later.
// A destination is opened without truncating it and emptied only once it is known not to be
// the source, so a call never destroys the file it reads. Closing an output stream reports a
// failed flush or close (a full disk, say), so a call never reports such a file as written. A
// failed open leaves errno as the open set it.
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

enum class DestinationOpen { OPENED, NOT_OPENED, IS_THE_SOURCE };
// Opens name for writing, created (permission bits 0666 as the umask allows) or emptied; the
// very file that source reads is left as it is.
DestinationOpen OpenDestination(const char* name, const StdFile& source, StdFile* out);

// True when name exists and is the very file that the open stream reads.
bool IsSameFile(const char* name, std::FILE* open_file);

// The permission bits of the open file; fallback when they cannot be read.
unsigned PermissionBits(std::FILE* file, unsigned fallback);

// fwrite that reports a short write.
bool WriteAll(std::FILE* file, const void* data, std::size_t size);

}  // namespace talvenor
