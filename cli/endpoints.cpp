// Opening the operands of `brima`, the same-file check and the header spool.
#include "cli/endpoints.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include "fileio/open.h"

namespace brima_cli {
namespace {

// A standard stream that the caller closed: a file opened later (the spool) could take its
// descriptor, so it is refused rather than written through.
bool IsOpen(int fd) { return fcntl(fd, F_GETFD) != -1; }

}  // namespace

// On success *out holds the stream; on failure *reason holds the system's text and the caller
// makes the message.
bool OpenInput(std::string_view operand, fileio::File* out, std::string* reason) {
    if (operand == STANDARD_STREAM) {
        if (!IsOpen(STDIN_FILENO)) {
            *reason = std::strerror(EBADF);
            return false;
        }
        fileio::Adopt(stdin, out);
        return true;
    }
    const int error = fileio::OpenSource(operand, out);
    if (error == 0) return true;
    *reason = std::strerror(error);
    return false;
}

bool OpenOutput(std::string_view operand, fileio::File* out, std::string* reason) {
    // A named output succeeds with *out untouched: nothing is created here, and the commands pass
    // the name together with this File to the job.
    if (operand != STANDARD_STREAM) return true;
    if (!IsOpen(STDOUT_FILENO)) {
        *reason = std::strerror(EBADF);
        return false;
    }
    fileio::Adopt(stdout, out);
    return true;
}

bool OutputIsSource(std::FILE* source, std::string_view out_operand) {
    // The shell can redirect one file to both ends, which the names would not show, so descriptors
    // are compared. Any other operand gives false without being looked up.
    return out_operand == STANDARD_STREAM && fileio::IsSameFile(fileno(source), STDOUT_FILENO);
}

uint64_t KnownSize(std::FILE* stream) {
    struct stat st {};
    // 0 stands for an unknown size, as with a pipe or terminal, and is also what an empty file
    // gives.
    if (fstat(fileno(stream), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) return 0;
    return static_cast<uint64_t>(st.st_size);
}

bool OpenSpool(fileio::File* out, std::string* reason) {
    const char* dir = std::getenv("TMPDIR");
    std::string pattern = (dir != nullptr && *dir != '\0') ? dir : "/tmp";
    pattern += "/brima-spool.XXXXXX";
    // mkstemp writes the chosen name over the X characters, so it needs the string's own writable
    // buffer, and unlink then uses the finished name.
    const int fd = mkstemp(pattern.data());
    if (fd < 0) {
        *reason = std::string("cannot create a temporary file in ") +
                  pattern.substr(0, pattern.rfind('/')) + ": " + std::strerror(errno);
        return false;
    }
    // With the name gone, the spool lives only as long as its open stream.
    unlink(pattern.c_str());
    std::FILE* f = fdopen(fd, "w+b");
    if (f == nullptr) {
        *reason = std::strerror(errno);
        close(fd);
        return false;
    }
    fileio::Adopt(f, out);
    return true;
}

// True means the destination stream took every byte, though some may still be in its buffer;
// RunCompress learns of later errors when it closes the output.
bool CopySpool(std::FILE* spool, std::FILE* destination) {
    if (std::fseek(spool, 0, SEEK_SET) != 0) return false;
    char block[64 * 1024];
    for (;;) {
        const std::size_t got = std::fread(block, 1, sizeof block, spool);
        if (got > 0 && std::fwrite(block, 1, got, destination) != got) return false;
        // For 150000 bytes the reads give 65536, 65536 and 18928; the last is short and ends the
        // loop.
        if (got < sizeof block) return !std::ferror(spool);
    }
}

}  // namespace brima_cli
