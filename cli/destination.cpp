// Opening, finishing and abandoning the destination of one FILE.
#include "cli/destination.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "cli/names.h"
#include "fileio/open.h"

namespace brima_cli {
namespace {

constexpr std::size_t SPOOL_COPY_BLOCK = 64 * 1024;
// An output that exists, found before the work or when the result is put in place.
constexpr const char NOT_OVERWRITTEN[] = "already exists; not overwritten (use -f to overwrite)";

bool OpenSpool(fileio::File* out, std::string* folder) {
    const char* dir = std::getenv("TMPDIR");
    *folder = (dir != nullptr && *dir != '\0') ? dir : "/tmp";
    std::string pattern = *folder + "/brima-spool.XXXXXX";
    const int fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return false;
    unlink(pattern.c_str());
    std::FILE* f = fdopen(fd, "w+b");
    if (f == nullptr) {
        const int saved = errno;
        close(fd);
        errno = saved;
        return false;
    }
    fileio::Adopt(f, out);
    return true;
}

// Standard output with the large buffer, adopted once and kept for the whole run (closing it
// is the process's exit).
fileio::File* StandardOutput() {
    static fileio::File* out = [] {
        static fileio::File file;
        fileio::Adopt(stdout, &file);
        return &file;
    }();
    return out;
}

// Copies the whole spool to standard output; false with errno set on a failure.
bool CopySpool(std::FILE* spool) {
    if (std::fseek(spool, 0, SEEK_SET) != 0) return false;
    char block[SPOOL_COPY_BLOCK];
    for (;;) {
        const std::size_t got = std::fread(block, 1, sizeof block, spool);
        if (got > 0 && std::fwrite(block, 1, got, stdout) != got) return false;
        if (got < sizeof block) return !std::ferror(spool);
    }
}

}  // namespace

std::string Reason(int error) { return std::strerror(error != 0 ? error : EIO); }

bool OpenDestination(const Options& o, const std::string& name, const Input& in, bool needs_seek,
                     Report* r, Destination* d) {
    d->to_stdout = name == STANDARD_STREAM;
    if (d->to_stdout) {
        d->shown = "standard output";
        struct stat out {};
        if (StandardStreamClosed(STDOUT_FILENO) || fstat(STDOUT_FILENO, &out) != 0) {
            Fail(r, d->shown, Reason(EBADF));
            return false;
        }
        // Appending to the file being read would never end.
        if (S_ISREG(out.st_mode) && out.st_dev == in.st.st_dev && out.st_ino == in.st.st_ino) {
            Fail(r, d->shown, "is the input file; not written");
            return false;
        }
        d->file = StandardOutput();
        if (!needs_seek) return true;
        std::string folder;
        if (!OpenSpool(&d->spool, &folder)) {
            Fail(r, ShownName(folder), "cannot hold the spool for standard output: " +
                                           Reason(errno));
            return false;
        }
        d->file = &d->spool;
        return true;
    }
    d->shown = ShownName(name);
    struct stat existing {};
    if (stat(name.c_str(), &existing) == 0) {
        if (existing.st_dev == in.st.st_dev && existing.st_ino == in.st.st_ino) {
            Fail(r, d->shown, "is the input file; not overwritten");
            return false;
        }
        if (S_ISDIR(existing.st_mode)) {
            Fail(r, d->shown, Reason(EISDIR));
            return false;
        }
        if (!S_ISREG(existing.st_mode)) {
            const fileio::DestinationOutcome opened =
                fileio::OpenDestination(name, in.file, &d->direct);
            if (opened.status != fileio::DestinationStatus::Opened) {
                Fail(r, d->shown, opened.status == fileio::DestinationStatus::IsTheSource
                                      ? "is the input file; not written" : Reason(opened.error));
                return false;
            }
            d->file = &d->direct;
            return true;
        }
        if (!o.force) {
            Fail(r, d->shown, NOT_OVERWRITTEN);
            return false;
        }
    } else if (lstat(name.c_str(), &existing) == 0 && !o.force) {
        Fail(r, d->shown, "already exists (a dangling link); not overwritten");
        return false;
    }
    if (!CreateSafeOutput(name, &d->safe)) {
        Fail(r, d->shown, Reason(errno));
        return false;
    }
    d->file = &d->safe.file;
    return true;
}

bool FinishDestination(const Options& o, const Input& in, Report* r, Destination* d) {
    if (d->to_stdout) {
        bool ok = true;
        if (d->spool.is_open()) {
            ok = CopySpool(d->spool.stream);
            d->spool.Close();
        }
        ok = ok && std::fflush(stdout) == 0 && !std::ferror(stdout);
        if (!ok) Fail(r, d->shown, Reason(errno));
        return ok;
    }
    if (d->direct.is_open()) {
        const int error = d->direct.Close();
        if (error != 0) Fail(r, d->shown, Reason(error));
        return error == 0;
    }
    // Standard input gives no bits to keep, even when the shell opened a file on it.
    const bool from_file = S_ISREG(in.st.st_mode) && !in.standard;
    if (!CommitSafeOutput(&d->safe, from_file ? &in.st : nullptr, o.remove_source, o.force)) {
        Fail(r, d->shown, errno == EEXIST && !o.force ? NOT_OVERWRITTEN : Reason(errno));
        return false;
    }
    return true;
}

void AbandonDestination(Destination* d) {
    if (d->to_stdout) {
        d->spool.Close();
        return;
    }
    d->direct.Close();
    DiscardSafeOutput(&d->safe);
}

}  // namespace brima_cli
