// SPDX-License-Identifier: MIT
// Opening sources and destinations: the directory rule, the same-file check, the new file's mode.
#include "fileio/open.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fileio {
namespace {

constexpr mode_t PERMISSION_BITS = 0777;  // set-id and sticky bits are never passed on
constexpr mode_t PLAIN_FILE_MODE = 0666;  // what fopen gives a new file, before the umask

bool NamesAFile(std::string_view name) { return name.find('\0') == std::string_view::npos; }

int ErrnoOr(int fallback) { return errno != 0 ? errno : fallback; }

}  // namespace

int OpenSource(std::string_view name, File* out) {
    if (!NamesAFile(name)) return EINVAL;
    const std::string path(name);
    errno = 0;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return ErrnoOr(ENOENT);
    struct stat st {};
    if (fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
        std::fclose(f);
        return EISDIR;
    }
    Adopt(f, out);
    return 0;
}

DestinationOutcome OpenDestination(std::string_view name, std::FILE* source, File* out) {
    if (!NamesAFile(name)) return {DestinationStatus::Failed, EINVAL};
    const std::string path(name);
    errno = 0;
    const int source_fd = source != nullptr ? fileno(source) : -1;
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, NewFileMode(source_fd));
    if (fd < 0) return {DestinationStatus::Failed, ErrnoOr(EACCES)};
    return AdoptDestination(fd, source, out);
}

DestinationOutcome AdoptDestination(int fd, std::FILE* source, File* out) {
    if (source != nullptr && IsSameFile(fileno(source), fd)) {
        close(fd);
        return {DestinationStatus::IsTheSource, 0};
    }
    struct stat st {};
    errno = 0;
    // An empty file is not truncated: on ext4 a truncation to 0 marks the file for a flush of
    // all it holds when it is closed (its guard for files rewritten in place), which would make
    // every new destination's close wait for the disk.
    if (fstat(fd, &st) != 0 || (S_ISREG(st.st_mode) && st.st_size != 0 && ftruncate(fd, 0) != 0)) {
        const int error = ErrnoOr(EIO);
        close(fd);
        return {DestinationStatus::Failed, error};
    }
    errno = 0;
    std::FILE* f = fdopen(fd, "wb");  // on a descriptor, "wb" neither truncates nor creates
    if (f == nullptr) {
        const int error = ErrnoOr(ENOMEM);
        close(fd);
        return {DestinationStatus::Failed, error};
    }
    Adopt(f, out);
    return {DestinationStatus::Opened, 0};
}

bool IsSameFile(int source_fd, int other_fd) {
    struct stat a {
    }, b{};
    return fstat(source_fd, &a) == 0 && fstat(other_fd, &b) == 0 && S_ISREG(a.st_mode) &&
           a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

mode_t NewFileMode(int source_fd) {
    struct stat st {};
    if (source_fd < 0 || fstat(source_fd, &st) != 0 || !S_ISREG(st.st_mode)) return PLAIN_FILE_MODE;
    return st.st_mode & PERMISSION_BITS;
}

}  // namespace fileio
