// Buffered stdio streams for the working functions.
#include "brima/functions/file_streams.h"

#include <cerrno>
#include <string>
#include <sys/stat.h>

namespace brima {
namespace {

// Opens stdio streams with a large buffer of their own and keeps each buffer alive until its
// stream is closed. A name holding a NUL is refused first, since fopen would stop at it and open a
// different file.
bool OpenBuffered(std::string_view name, const char* mode, BufferedFile* out) {
    if (name.find('\0') != std::string_view::npos) return false;
    const std::string path(name);
    std::FILE* f = std::fopen(path.c_str(), mode);
    if (f == nullptr) return false;
    out->file = f;
    out->buffer.reset(new (std::nothrow) char[FILE_BUFFER_SIZE]);
    // Must come before any other operation on the stream. Without memory for the buffer the stream
    // keeps stdio's default one.
    if (out->buffer) std::setvbuf(f, out->buffer.get(), _IOFBF, FILE_BUFFER_SIZE);
    return true;
}

}  // namespace

int BufferedFile::Close() {
    if (file == nullptr) return 0;
    errno = 0;
    const int error = std::fclose(file) == 0 ? 0 : (errno != 0 ? errno : EIO);
    // A null file makes a repeated Close, such as the destructor's, return 0.
    file = nullptr;
    // Released only after fclose, which still flushes from this buffer.
    buffer.reset();
    return error;
}

bool OpenSourceFile(std::string_view name, BufferedFile* out) {
    if (!OpenBuffered(name, "rb", out)) return false;
    struct stat st {};
    if (fstat(fileno(out->file), &st) == 0 && S_ISDIR(st.st_mode)) {
        out->Close();
        return false;
    }
    return true;
}

bool OpenDestinationFile(std::string_view name, BufferedFile* out) {
    return OpenBuffered(name, "wb", out);
}

}  // namespace brima
