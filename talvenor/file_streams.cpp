// Opening, writing and closing the streams of one call.
#include "talvenor/file_streams.h"

#include <cerrno>
#include <sys/stat.h>

namespace talvenor {
namespace {

bool SameIdentity(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

bool StdFile::Close() {
    if (file == nullptr) return true;
    const bool flushed = std::fflush(file) == 0;
    const bool closed = std::fclose(file) == 0;
    file = nullptr;
    return flushed && closed;
}

bool OpenSource(const char* name, StdFile* out) {
    std::FILE* f = std::fopen(name, "rb");
    if (f == nullptr) return false;
    struct stat st {};
    if (fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
        std::fclose(f);
        errno = EISDIR;
        return false;
    }
    out->file = f;
    return true;
}

bool OpenOutput(const char* name, StdFile* out) {
    out->file = std::fopen(name, "wb+");
    return out->file != nullptr;
}

bool IsSameFile(const char* name, std::FILE* open_file) {
    struct stat named {}, opened {};
    return stat(name, &named) == 0 && fstat(fileno(open_file), &opened) == 0 &&
           SameIdentity(named, opened);
}

bool AreSameFile(const char* first, const char* second) {
    struct stat a {}, b {};
    return stat(first, &a) == 0 && stat(second, &b) == 0 && SameIdentity(a, b);
}

bool WriteAll(std::FILE* file, const void* data, std::size_t size) {
    return size == 0 || std::fwrite(data, 1, size, file) == size;
}

}  // namespace talvenor
