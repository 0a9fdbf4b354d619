// Opening the operands of `brima`, the same-file check and the header spool.
#include "cli/endpoints.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace brima_cli {
namespace {

// Takes over a stream opened elsewhere, with the same buffer size a named file gets.
void AdoptStream(std::FILE* stream, brima::BufferedFile* out) {
    out->file = stream;
    out->buffer.reset(new (std::nothrow) char[brima::FILE_BUFFER_SIZE]);
    if (out->buffer) std::setvbuf(stream, out->buffer.get(), _IOFBF, brima::FILE_BUFFER_SIZE);
}

// A standard stream that the caller closed: a file opened later (the spool) could take its
// descriptor, so it is refused rather than written through.
bool IsOpen(int fd) { return fcntl(fd, F_GETFD) != -1; }

// Why opening name failed; the open functions refuse a directory without an errno of their own.
std::string OpenFailureReason(std::string_view name, int saved_errno) {
    if (saved_errno == 0) {
        struct stat st {};
        const std::string path(name);
        if (name.find('\0') == std::string_view::npos && stat(path.c_str(), &st) == 0 &&
            S_ISDIR(st.st_mode))
            saved_errno = EISDIR;
    }
    return saved_errno != 0 ? std::strerror(saved_errno) : "cannot be opened";
}

}  // namespace

bool OpenInput(std::string_view operand, brima::BufferedFile* out, std::string* reason) {
    if (operand == STANDARD_STREAM) {
        if (!IsOpen(STDIN_FILENO)) {
            *reason = std::strerror(EBADF);
            return false;
        }
        AdoptStream(stdin, out);
        return true;
    }
    errno = 0;
    if (brima::OpenSourceFile(operand, out)) return true;
    *reason = OpenFailureReason(operand, errno);
    return false;
}

bool OpenOutput(std::string_view operand, brima::BufferedFile* out, std::string* reason) {
    if (operand == STANDARD_STREAM) {
        if (!IsOpen(STDOUT_FILENO)) {
            *reason = std::strerror(EBADF);
            return false;
        }
        AdoptStream(stdout, out);
        return true;
    }
    errno = 0;
    if (brima::OpenDestinationFile(operand, out)) return true;
    *reason = OpenFailureReason(operand, errno);
    return false;
}

bool OutputIsSource(std::FILE* source, std::string_view out_operand) {
    struct stat in {};
    if (fstat(fileno(source), &in) != 0 || !S_ISREG(in.st_mode)) return false;
    struct stat out {};
    if (out_operand == STANDARD_STREAM) {
        if (fstat(STDOUT_FILENO, &out) != 0) return false;
    } else {
        const std::string path(out_operand);
        if (out_operand.find('\0') != std::string_view::npos || stat(path.c_str(), &out) != 0)
            return false;
    }
    return in.st_dev == out.st_dev && in.st_ino == out.st_ino;
}

uint64_t KnownSize(std::FILE* stream) {
    struct stat st {};
    if (fstat(fileno(stream), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) return 0;
    return static_cast<uint64_t>(st.st_size);
}

bool OpenSpool(brima::BufferedFile* out, std::string* reason) {
    const char* dir = std::getenv("TMPDIR");
    std::string pattern = (dir != nullptr && *dir != '\0') ? dir : "/tmp";
    pattern += "/brima-spool.XXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd < 0) {
        *reason = std::string("cannot create a temporary file in ") +
                  pattern.substr(0, pattern.rfind('/')) + ": " + std::strerror(errno);
        return false;
    }
    unlink(pattern.c_str());
    std::FILE* f = fdopen(fd, "w+b");
    if (f == nullptr) {
        *reason = std::strerror(errno);
        close(fd);
        return false;
    }
    AdoptStream(f, out);
    return true;
}

bool CopySpool(std::FILE* spool, std::FILE* destination) {
    if (std::fseek(spool, 0, SEEK_SET) != 0) return false;
    char block[64 * 1024];
    for (;;) {
        const std::size_t got = std::fread(block, 1, sizeof block, spool);
        if (got > 0 && std::fwrite(block, 1, got, destination) != got) return false;
        if (got < sizeof block) return !std::ferror(spool);
    }
}

}  // namespace brima_cli
