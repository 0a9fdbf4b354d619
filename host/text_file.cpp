// SPDX-License-Identifier: MIT
// Whole-file reads, and saves through a temporary file and a rename.
#include "host/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace host {

namespace {

// Reads a regular file whole into a string, and saves a string by filling a temporary file beside
// the target and renaming it over the target. In the save, `ok` links the steps: each runs only if
// those before it succeeded, `error` keeps the first failure, and the descriptor is closed either
// way.
constexpr mode_t NEW_FILE_MODE = 0666;  // less the umask
constexpr std::size_t READ_BLOCK = 65536;
constexpr const char* TEMPORARY_SUFFIX = ".lumar-XXXXXX";

// Reads errno, so it must be called before anything else that may change it, such as close().
std::string Reason(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        // write() may take fewer bytes than offered: if 4 of 10 are taken, the next round offers
        // the other 6.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

mode_t CurrentUmask() {
    // umask() tells the old mask only by setting a new one, so the old one is put back at once.
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

}  // namespace

FileReadResult ReadFileBytes(const std::string& name, std::string& bytes, std::string& error) {
    bytes.clear();
    // Without O_NONBLOCK, opening a FIFO that has no writer would hang here, before the file type
    // check can refuse it.
    const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT) return FileReadResult::MISSING;
        error = Reason("cannot open");
        return FileReadResult::FAILED;
    }
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        error = "not a regular file";
        close(fd);
        return FileReadResult::FAILED;
    }
    std::vector<char> block(READ_BLOCK);
    for (;;) {
        const ssize_t got = read(fd, block.data(), block.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            error = Reason("cannot read");
            close(fd);
            return FileReadResult::FAILED;
        }
        if (got == 0) break;
        bytes.append(block.data(), static_cast<std::size_t>(got));
    }
    close(fd);
    return FileReadResult::READ;
}

bool WriteFileReplacing(const std::string& name, std::string_view bytes, std::string& error) {
    // A link is saved through: the file it leads to is the one replaced.
    std::string target = name;
    // realpath() gives null for a file that does not exist yet, and the name is then used as
    // given.
    if (char* resolved = realpath(name.c_str(), nullptr)) {
        target = resolved;
        std::free(resolved);
    }
    struct stat existing {};
    const bool existed = stat(target.c_str(), &existing) == 0;
    if (existed && !S_ISREG(existing.st_mode)) {
        error = "not a regular file";
        return false;
    }
    std::string temporary = target + TEMPORARY_SUFFIX;
    // mkostemp() writes the chosen name over the X's, so `temporary` names the real file from here
    // on.
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        error = Reason("cannot create a temporary file");
        return false;
    }
    // mkostemp() creates the file for its owner only, so the mode is set explicitly. With a umask
    // of 022 a new file gets 0666 & ~022 = 0644.
    const mode_t mode = existed ? (existing.st_mode & 07777) : (NEW_FILE_MODE & ~CurrentUmask());
    bool ok = fchmod(fd, mode) == 0;
    if (!ok) error = Reason("cannot set the permissions");
    if (ok && !(ok = WriteAll(fd, bytes))) error = Reason("cannot write");
    if (ok && !(ok = fsync(fd) == 0)) error = Reason("cannot flush");
    // close() can report a write error of its own, which also stops the rename.
    if (close(fd) != 0 && ok) {
        ok = false;
        error = Reason("cannot write");
    }
    if (ok && !(ok = rename(temporary.c_str(), target.c_str()) == 0))
        error = Reason("cannot replace the file");
    if (!ok) unlink(temporary.c_str());
    return ok;
}

}  // namespace host
