// Opening, writing and closing the streams of one call.
#include "talvenor/file_streams.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "talvenor/uu_format.h"

namespace talvenor {
namespace {

// Permission bits of a file the call creates, before the umask.
constexpr mode_t NEW_FILE_MODE = 0666;

bool SameIdentity(const struct stat& a, const struct stat& b) {
    // Inode numbers are unique only within one device, so both fields must match.
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

bool StdFile::Close() {
    if (file == nullptr) return true;
    // fclose runs even after a failed flush, and clearing file makes a second Close return true.
    const bool flushed = std::fflush(file) == 0;
    const bool closed = std::fclose(file) == 0;
    file = nullptr;
    return flushed && closed;
}

bool OpenSource(const char* name, StdFile* out) {
    std::FILE* f = std::fopen(name, "rb");
    if (f == nullptr) return false;
    struct stat st {};
    // Opening a directory for reading can succeed, so it is refused here.
    if (fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
        std::fclose(f);
        // Set after fclose, which may overwrite errno.
        errno = EISDIR;
        return false;
    }
    out->file = f;
    return true;
}

DestinationOpen OpenDestination(const char* name, const StdFile& source, StdFile* out) {
    // Opened without O_TRUNC: an output that is the source must be recognised below before
    // anything is cut, or the source would be emptied.
    const int fd = open(name, O_WRONLY | O_CREAT | O_CLOEXEC, NEW_FILE_MODE);
    if (fd < 0) return DestinationOpen::NOT_OPENED;
    struct stat opened {}, read {};
    const bool known = fstat(fd, &opened) == 0 && fstat(fileno(source.file), &read) == 0;
    if (!known || SameIdentity(opened, read)) {
        close(fd);
        return known ? DestinationOpen::IS_THE_SOURCE : DestinationOpen::NOT_OPENED;
    }
    // Only a regular file has a length to cut; a device or a pipe is written as it is.
    if (S_ISREG(opened.st_mode) && ftruncate(fd, 0) != 0) {
        close(fd);
        return DestinationOpen::NOT_OPENED;
    }
    out->file = fdopen(fd, "wb");
    if (out->file == nullptr) {
        // Without a stream nothing else owns fd, so it is closed here; a regular file is already
        // empty by then.
        close(fd);
        return DestinationOpen::NOT_OPENED;
    }
    return DestinationOpen::OPENED;
}

bool IsSameFile(const char* name, std::FILE* open_file) {
    struct stat named {}, opened {};
    // stat follows symbolic links, so a link to the open file matches; a failed lookup gives
    // false.
    return stat(name, &named) == 0 && fstat(fileno(open_file), &opened) == 0 &&
           SameIdentity(named, opened);
}

unsigned PermissionBits(std::FILE* file, unsigned fallback) {
    struct stat st {};
    if (fstat(fileno(file), &st) != 0) return fallback;
    return static_cast<unsigned>(st.st_mode) & PERMISSION_BITS;
}

bool WriteAll(std::FILE* file, const void* data, std::size_t size) {
    // With size 0 the stream is not touched, and data may be null.
    return size == 0 || std::fwrite(data, 1, size, file) == size;
}

}  // namespace talvenor
