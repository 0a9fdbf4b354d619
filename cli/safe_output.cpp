// SPDX-License-Identifier: MIT
// Temporary files beside the destination, their registry, and the signal watcher.
#include "cli/safe_output.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <set>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace brima::cli {
namespace {

// The temporary files that exist now; the watcher removes them all when a signal comes.
std::mutex registry_lock;
std::set<std::string> registry;

// Bits for an output without a source: what open(..., 0666) would give under the umask.
mode_t creation_mode = 0644;

// Every signal whose default action ends the process and that can be caught, except those the
// kernel raises for a fault of the thread itself (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGSYS):
// blocked, such a fault would lose the handler a sanitizer or a seccomp filter's trap has put
// there. SIGTRAP, which only a debugger's breakpoint raises so (and a debugger takes it
// first), is watched. The real-time signals follow.
const int WATCHED_SIGNALS[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGABRT,   SIGPIPE, SIGALRM,
                               SIGTERM, SIGUSR1, SIGUSR2, SIGXCPU,   SIGXFSZ, SIGVTALRM,
                               SIGPROF, SIGIO,   SIGTRAP, SIGSTKFLT, SIGPWR};

// The signals being watched: those the process was not started with ignored (a shell starts
// background work with SIGINT ignored, and then it should stay so).
sigset_t watched;

void Watch(int sig) {
    struct sigaction now {};
    if (sigaction(sig, nullptr, &now) == 0 && now.sa_handler == SIG_IGN) return;
    sigaddset(&watched, sig);
}

sigset_t WatchedSet() {
    sigemptyset(&watched);
    for (int sig : WATCHED_SIGNALS) Watch(sig);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) Watch(sig);
    return watched;
}

void WatchSignals(sigset_t set, void (*on_signal)()) {
    int sig = 0;
    while (sigwait(&set, &sig) != 0) {}
    // The lock is kept to the end: no output is renamed into place or created after this.
    registry_lock.lock();
    for (const auto& name : registry) unlink(name.c_str());
    if (on_signal != nullptr) on_signal();
    std::signal(sig, SIG_DFL);
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, sig);
    pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
    raise(sig);
    _exit(128 + sig);  // not reached: the default action ends the process
}

std::string FolderOf(const std::string& name) {
    const auto slash = name.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : name.substr(0, slash);
}

// The destination's own name, cut so that "." + it + ".XXXXXX" fits a folder entry.
std::string BaseOf(const std::string& name) {
    constexpr std::size_t TEMP_BASE_LIMIT = 200;
    const auto slash = name.rfind('/');
    const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    return base.substr(0, TEMP_BASE_LIMIT);
}

// Gives the open temporary file the source's owner and group where the process may (as root;
// else the group when the user is in it), as gzip does. Not being allowed is no failure; any
// other failure is.
bool CopyOwner(int fd, const struct stat& source) {
    if (fchown(fd, source.st_uid, source.st_gid) == 0) return true;
    if (errno != EPERM) return false;
    return fchown(fd, static_cast<uid_t>(-1), source.st_gid) == 0 || errno == EPERM;
}

// Applies the source's owner, bits and times to the open temporary file; the owner first,
// since a change of owner clears set-id bits and the bits must be the last word.
bool CopyAttributes(int fd, const struct stat* source) {
    if (source == nullptr) return fchmod(fd, creation_mode) == 0;
    const timespec times[2] = {source->st_atim, source->st_mtim};
    return CopyOwner(fd, *source) &&
           fchmod(fd, source->st_mode & (S_IRWXU | S_IRWXG | S_IRWXO)) == 0 &&
           futimens(fd, times) == 0;
}

// Gives the temporary file its final name only where no file is: whatever appeared there while
// the command ran (another program's output, another brima's) is kept, and the call fails
// with EEXIST. A file system without RENAME_NOREPLACE gets a link and an unlink, which fail the
// same way; one that has neither (no hard links) gets the last look and the rename.
bool PutInPlace(const std::string& temp, const std::string& final_name) {
    if (renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, final_name.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
    if (link(temp.c_str(), final_name.c_str()) == 0) {
        unlink(temp.c_str());
        return true;
    }
    if (errno != EPERM && errno != EOPNOTSUPP) return false;
    struct stat st {};
    if (lstat(final_name.c_str(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    return rename(temp.c_str(), final_name.c_str()) == 0;
}

// Makes a finished rename survive a crash, as the removal of a source that follows needs.
// False, with errno, when the sync failed; a folder that cannot be opened for it, or whose
// file system cannot sync folders (EINVAL), is taken as it is.
bool SyncFolder(const std::string& name) {
    const int fd = open(FolderOf(name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return true;
    const bool synced = fsync(fd) == 0 || errno == EINVAL;
    const int saved = errno;
    close(fd);
    errno = saved;
    return synced;
}

}  // namespace

void PrepareSafeOutputs(void (*on_signal)()) {
    const mode_t mask = umask(0);
    umask(mask);
    creation_mode = 0666 & ~mask;
    const sigset_t set = WatchedSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread(WatchSignals, set, on_signal).detach();
}

void EndOnWriteSignal(int error) {
    int sig = 0;
    if (error == EPIPE) sig = SIGPIPE;
    rlimit limit{};
    if (error == EFBIG && getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        sig = SIGXFSZ;
    if (sig == 0 || sigismember(&watched, sig) != 1) return;
    kill(getpid(), sig);
    for (;;) pause();  // the watcher ends the process
}

bool CreateSafeOutput(const std::string& final_name, SafeOutput* out) {
    out->final_name = final_name;
    std::string pattern = FolderOf(final_name) + "/." + BaseOf(final_name) + ".XXXXXX";
    std::lock_guard<std::mutex> hold(registry_lock);
    const int fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return false;
    std::FILE* f = fdopen(fd, "wb");
    if (f == nullptr) {
        const int saved = errno;
        unlink(pattern.c_str());
        close(fd);
        errno = saved;
        return false;
    }
    registry.insert(pattern);
    out->temp_name = pattern;
    fileio::Adopt(f, &out->file);
    return true;
}

bool CommitSafeOutput(SafeOutput* out, const struct stat* source, bool sync, bool replace) {
    std::FILE* f = out->file.stream;
    bool ok = std::fflush(f) == 0 && !std::ferror(f) && CopyAttributes(fileno(f), source) &&
              (!sync || fsync(fileno(f)) == 0);
    int saved = ok ? 0 : errno;
    if (const int close_error = out->file.Close(); close_error != 0 && ok) {
        ok = false;
        saved = close_error;
    }
    if (ok) {
        std::lock_guard<std::mutex> hold(registry_lock);
        ok = replace ? rename(out->temp_name.c_str(), out->final_name.c_str()) == 0
                     : PutInPlace(out->temp_name, out->final_name);
        saved = errno;
        if (ok) {
            registry.erase(out->temp_name);
            out->temp_name.clear();
        }
    }
    if (!ok && saved == 0) saved = EIO;
    if (!ok) {
        DiscardSafeOutput(out);
        errno = saved;
        return false;
    }
    // The result is in place; without the sync, the caller keeps the source.
    return !sync || SyncFolder(out->final_name);
}

void DiscardSafeOutput(SafeOutput* out) {
    out->file.Close();
    if (out->temp_name.empty()) return;
    std::lock_guard<std::mutex> hold(registry_lock);
    unlink(out->temp_name.c_str());
    registry.erase(out->temp_name);
    out->temp_name.clear();
}

}  // namespace brima::cli
