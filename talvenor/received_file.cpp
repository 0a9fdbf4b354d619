// SPDX-License-Identifier: MIT
// The beneath-the-folder walk and the checks on what it opened (see received_file.h).
#include "talvenor/received_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/openat2.h>
#include <optional>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "fileio/open.h"
#include "talvenor/uu_format.h"

namespace talvenor {
namespace {

// openat2 answers EAGAIN when a rename elsewhere raced with its walk; it is asked again this
// many times before the answer stands.
constexpr int OPENAT2_ATTEMPTS = 8;

// Where the process's umask can be read without changing it.
constexpr const char* PROCESS_STATUS = "/proc/self/status";

// A descriptor closed when it goes out of scope, unless it is the caller's folder.
struct OwnedFd {
    int fd = -1;
    bool owned = false;
    ~OwnedFd() {
        if (owned) close(fd);
    }
    void Reset(int new_fd) {
        if (owned) close(fd);
        fd = new_fd;
        owned = true;
    }
};

// The kernel's walk: -1 with errno ENOSYS when the kernel (or a sandbox that answers EPERM for
// system calls it does not know) has no openat2.
int OpenWithKernelWalk(int dir_fd, const char* name, int flags, mode_t mode) {
    open_how how{};
    how.flags = static_cast<unsigned long long>(flags);
    how.mode = (flags & O_CREAT) != 0 ? mode : 0;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS;
    for (int attempt = 0; attempt < OPENAT2_ATTEMPTS; ++attempt) {
        const long fd = syscall(SYS_openat2, dir_fd, name, &how, sizeof how);
        if (fd >= 0) return static_cast<int>(fd);
        if (errno != EAGAIN) break;
    }
    if (errno == EPERM) errno = ENOSYS;
    return -1;
}

// The walk one name at a time: folders with O_DIRECTORY and O_NOFOLLOW, the file with
// O_NOFOLLOW. Empty and "." components are passed over; ".." and a leading "/" are refused.
int OpenWithComponentWalk(int dir_fd, const char* name, int flags, mode_t mode) {
    std::string_view rest(name);
    if (rest.starts_with('/')) {
        errno = EXDEV;
        return -1;
    }
    OwnedFd dir{dir_fd, false};
    for (;;) {
        const std::size_t slash = rest.find('/');
        const std::string_view component = rest.substr(0, slash);
        if (component == "..") {
            errno = EXDEV;
            return -1;
        }
        char piece[MAX_COMPONENT_CHARS + 1];
        if (component.size() > MAX_COMPONENT_CHARS) {
            errno = ENAMETOOLONG;
            return -1;
        }
        std::memcpy(piece, component.data(), component.size());
        piece[component.size()] = '\0';
        if (slash == std::string_view::npos) {
            return openat(dir.fd, component.empty() ? "." : piece, flags | O_NOFOLLOW, mode);
        }
        rest.remove_prefix(slash + 1);
        if (component.empty() || component == ".") continue;
        const int next = openat(dir.fd, piece, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) {
            // A link on the way reads as "not a folder"; say what it is.
            struct stat st {};
            const int open_error = errno;
            errno = fstatat(dir.fd, piece, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)
                        ? ELOOP
                        : open_error;
            return -1;
        }
        dir.Reset(next);
    }
}

int OpenBeneath(int dir_fd, const char* name, int flags, mode_t mode, PathWalk walk) {
    if (walk == PathWalk::KERNEL) {
        const int fd = OpenWithKernelWalk(dir_fd, name, flags, mode);
        if (fd >= 0 || errno != ENOSYS) return fd;
    }
    return OpenWithComponentWalk(dir_fd, name, flags, mode);
}

// The process's umask, read from its status; nullopt where the system does not show it.
std::optional<mode_t> ProcessUmask() {
    std::FILE* status = std::fopen(PROCESS_STATUS, "re");
    if (status == nullptr) return std::nullopt;
    std::optional<mode_t> mask;
    char line[128];
    unsigned value = 0;
    while (std::fgets(line, sizeof line, status) != nullptr) {
        if (std::sscanf(line, "Umask: %o", &value) == 1) {
            mask = static_cast<mode_t>(value);
            break;
        }
    }
    std::fclose(status);
    return mask;
}

// Refuses what is not a regular file or is the source; errno says why.
bool IsWritableTarget(int fd, int source_fd) {
    struct stat target {};
    if (fstat(fd, &target) != 0) return false;
    if (S_ISDIR(target.st_mode)) {
        errno = EISDIR;
        return false;
    }
    if (!S_ISREG(target.st_mode)) {
        errno = EINVAL;
        return false;
    }
    if (fileio::IsSameFile(source_fd, fd)) {
        errno = EBUSY;
        return false;
    }
    return true;
}

// An existing file: emptied, and given the bits a new file would get. Where the umask cannot
// be read the file keeps its own bits; a file we may write but not chmod keeps them too.
bool PrepareExistingFile(int fd, mode_t mode) {
    if (ftruncate(fd, 0) != 0) return false;
    if (const std::optional<mode_t> mask = ProcessUmask()) (void)fchmod(fd, mode & ~*mask);
    return true;
}

bool MakeBlocking(int fd) {
    const int flags = fcntl(fd, F_GETFL);
    return flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

}  // namespace

int OpenReceivedFile(int dir_fd, const char* name, unsigned mode, int source_fd, PathWalk walk) {
    const mode_t bits = static_cast<mode_t>(mode & PERMISSION_BITS);
    const int flags = O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    bool created = true;
    int fd = OpenBeneath(dir_fd, name, flags | O_CREAT | O_EXCL, bits, walk);
    if (fd < 0 && errno == EEXIST) {
        created = false;
        fd = OpenBeneath(dir_fd, name, flags, 0, walk);
    }
    if (fd < 0) return -1;
    const bool ready = IsWritableTarget(fd, source_fd) &&
                       (created || PrepareExistingFile(fd, bits)) && MakeBlocking(fd);
    if (!ready) {
        const int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

}  // namespace talvenor
