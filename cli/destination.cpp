// SPDX-License-Identifier: MIT
// Opening, finishing and abandoning the destination of one FILE.
#include "cli/destination.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "brima/jobs/crc_header.h"
#include "cli/names.h"
#include "fileio/open.h"

namespace brima::cli {
namespace {

constexpr std::size_t SPOOL_COPY_BLOCK = 64 * 1024;
// An output that exists, found before the work or when the result is put in place.
constexpr const char NOT_OVERWRITTEN[] = "already exists; not overwritten (use -f to overwrite)";

// Returns false with errno telling why. On success the spool has no name left, so the stream in
// *out is the one way to reach it, and *folder is kept for messages.
bool OpenSpool(fileio::File* out, std::string* folder) {
    const char* dir = std::getenv("TMPDIR");
    *folder = (dir != nullptr && *dir != '\0') ? dir : "/tmp";
    // mkostemp overwrites the X's in place, so the pattern has to be a writable string, and
    // afterwards it holds the real name for unlink.
    std::string pattern = *folder + "/brima-spool.XXXXXX";
    const int fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return false;
    // Unlinking at once lets the system reclaim the space when the descriptor closes, however the
    // process ends.
    unlink(pattern.c_str());
    std::FILE* f = fdopen(fd, "w+b");
    if (f == nullptr) {
        // close may change errno, and the caller reports the fdopen failure from it.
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

// Copies the whole spool to `out`; false with errno set and *reading set when the spool could
// not be read (else the write failed).
bool CopySpool(std::FILE* spool, std::FILE* out, bool* reading) {
    *reading = true;
    // Seeking also flushes what the job wrote through this same stream, so the reads below see all
    // of it.
    if (std::fseek(spool, 0, SEEK_SET) != 0) return false;
    char block[SPOOL_COPY_BLOCK];
    for (;;) {
        // *reading is switched around the write so that each return leaves it naming the side that
        // failed. A spool of exactly 131072 bytes takes two full rounds and a third that gets 0,
        // writes nothing and ends the loop.
        const std::size_t got = std::fread(block, 1, sizeof block, spool);
        if (std::ferror(spool)) return false;
        *reading = false;
        if (got > 0 && std::fwrite(block, 1, got, out) != got) return false;
        *reading = true;
        if (got < sizeof block) return true;
    }
}

// Device and inode together identify a file, so hard links and other spellings of a path compare
// equal.
bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Chooses how the header of a stream written into the open output gets its CRC.
bool PlanHeader(Destination* d, const Input& in, Report* r) {
    const int fd = fileno(d->open->stream);
    struct stat out {};
    const int flags = fcntl(fd, F_GETFL);
    // O_APPEND rules out filling in place: on Linux pwrite to such a descriptor appends, whatever
    // offset it is given, and the CRC would land behind the stream.
    if (fstat(fd, &out) == 0 && S_ISREG(out.st_mode) && flags != -1 && (flags & O_APPEND) == 0) {
        // The header need not start at 0: if 500 bytes already stand before this stream, header_at
        // is 500 and the CRC is later placed relative to that.
        const off_t at = std::ftell(d->open->stream);
        if (at >= 0) {
            d->header = HeaderWay::IN_PLACE;
            d->header_at = at;
            return true;
        }
    }
    if (in.CanReadTwice()) {
        d->header = HeaderWay::KNOWN;
        return true;
    }
    std::string folder;
    if (!OpenSpool(&d->spool, &folder)) {
        Fail(r, "spool in " + ShownName(folder), "cannot be made: " + Reason(errno));
        return false;
    }
    d->spool_shown = "spool in " + ShownName(folder);
    // Only the job's target changes. `open` still points at the real output, which
    // FinishDestination fills from the spool, and `header` stays BY_JOB.
    d->file = &d->spool;
    return true;
}

// An output that is an open descriptor: standard output, or /dev/fd/N.
bool OpenDescriptor(int fd, const std::string& name, const Input& in, bool with_header, Report* r,
                    Destination* d) {
    d->to_stdout = true;
    d->shown = fd == STDOUT_FILENO ? "standard output" : ShownName(name);
    struct stat out {};
    // A standard stream the caller closed has /dev/null on it by now, so fstat alone would succeed
    // and the output would vanish silently.
    if (StandardStreamClosed(fd) || fstat(fd, &out) != 0) {
        Fail(r, d->shown, Reason(EBADF));
        return false;
    }
    // Appending to the file being read would never end.
    if (S_ISREG(out.st_mode) && SameFile(out, in.st)) {
        Fail(r, d->shown, "is the input file; not written");
        return false;
    }
    if (fd == STDOUT_FILENO) {
        d->open = StandardOutput();
    } else {
        // Working on a duplicate means that closing `direct` leaves the caller's descriptor open.
        // Starting at 3 keeps the copy off the standard descriptors.
        const int copy = fcntl(fd, F_DUPFD_CLOEXEC, 3);
        std::FILE* f = copy >= 0 ? fdopen(copy, "wb") : nullptr;
        if (f == nullptr) {
            const int error = errno;
            if (copy >= 0) close(copy);
            Fail(r, d->shown, Reason(error));
            return false;
        }
        fileio::Adopt(f, &d->direct);
        d->open = &d->direct;
    }
    d->file = d->open;
    return !with_header || PlanHeader(d, in, r);
}

}  // namespace

std::string Reason(int error) { return std::strerror(error != 0 ? error : EIO); }

bool OpenDestination(const Options& o, const std::string& name, const Input& in, bool with_header,
                     Report* r, Destination* d) {
    const int fd = name == STANDARD_STREAM ? STDOUT_FILENO : OutputDescriptor(name);
    if (fd >= 0) return OpenDescriptor(fd, name, in, with_header, r, d);
    d->shown = ShownName(name);
    struct stat entry {};
    // lstat also finds a dangling link, which stat would report as missing.
    if (lstat(name.c_str(), &entry) == 0) {
        struct stat existing {};
        const bool resolves = stat(name.c_str(), &existing) == 0;
        // Tested before `force`, so -f cannot override it.
        if (resolves && SameFile(existing, in.st)) {
            Fail(r, d->shown, "is the input file; not overwritten");
            return false;
        }
        if (!o.force) {
            Fail(r, d->shown,
                 resolves ? NOT_OVERWRITTEN : "already exists (a dangling link); not overwritten");
            return false;
        }
        if (resolves && S_ISDIR(existing.st_mode)) {
            Fail(r, d->shown, Reason(EISDIR));
            return false;
        }
        // Renaming a temporary file over a device or FIFO would replace the node itself with a
        // regular file, so it is opened and written directly.
        if (resolves && !S_ISREG(existing.st_mode)) {
            const fileio::DestinationOutcome opened =
                fileio::OpenDestination(name, in.file, &d->direct);
            if (opened.status != fileio::DestinationStatus::Opened) {
                Fail(r, d->shown,
                     opened.status == fileio::DestinationStatus::IsTheSource
                         ? "is the input file; not written"
                         : Reason(opened.error));
                return false;
            }
            d->open = &d->direct;
            d->file = d->open;
            return !with_header || PlanHeader(d, in, r);
        }
    }
    // Reached for a new name, and with -f for a regular file or a dangling link. `open` stays
    // null, by which FinishDestination knows that a commit is due.
    if (!CreateSafeOutput(name, &d->safe)) {
        Fail(r, d->shown, Reason(errno));
        return false;
    }
    d->file = &d->safe.file;
    return true;
}

// Must run before the job writes its first byte, since the header goes out at the stream's current
// place. With BY_JOB it writes nothing.
bool StartHeader(Destination* d, Input* in, const std::string& in_shown, Report* r) {
    std::FILE* out = d->file->stream;
    if (d->header == HeaderWay::IN_PLACE) {
        const auto& placeholder = brima::CRC_HEADER_PLACEHOLDER;
        std::fwrite(placeholder.data(), 1, placeholder.size(), out);
    } else if (d->header == HeaderWay::KNOWN) {
        if (!in->CrcAhead(&d->known_crc)) {
            Fail(r, in_shown, Reason(errno));
            return false;
        }
        const auto& words = brima::CRC_HEADER_PLACEHOLDER;
        const auto field = brima::CrcFieldBytes(d->known_crc);
        // The CRC field is the tail of the header: the placeholder goes out without its last
        // field.size() bytes, and the real field takes their place.
        std::fwrite(words.data(), 1, words.size() - field.size(), out);
        std::fwrite(field.data(), 1, field.size(), out);
    }
    // A failed write shows when the job flushes the stream.
    return true;
}

bool EndHeader(Destination* d, uint32_t crc, const std::string& in_shown, Report* r) {
    // The header has already gone out in front of the data and may be in a pipe, so a mismatch can
    // only be reported.
    if (d->header == HeaderWay::KNOWN && crc != d->known_crc) {
        Fail(r, in_shown,
             "changed while compressing; the header's CRC written to " + d->shown +
                 " does not match the data");
        return false;
    }
    if (d->header != HeaderWay::IN_PLACE) return true;
    // The job has flushed the stream: the header is on the file, at its place.
    const auto field = brima::CrcFieldBytes(crc);
    // The position constant counts from 1, hence the - 1: a position of 1 would mean header_at
    // itself.
    const off_t at = d->header_at + brima::CRC_HEADER_CRC_POSITION - 1;
    // pwrite leaves the file offset alone, so whatever is written next still follows the stream
    // instead of overwriting it.
    if (pwrite(fileno(d->file->stream), field.data(), field.size(), at) !=
        static_cast<ssize_t>(field.size())) {
        EndOnWriteSignal(errno);
        Fail(r, d->shown, Reason(errno));
        return false;
    }
    return true;
}

bool FinishDestination(const Options& o, const Input& in, Report* r, Destination* d) {
    if (d->open != nullptr) {
        std::FILE* out = d->open->stream;
        if (d->spool.is_open()) {
            bool reading = false;
            const bool copied = CopySpool(d->spool.stream, out, &reading);
            // Saved before Close, which may change errno.
            const int error = errno;
            d->spool.Close();
            if (!copied) {
                if (!reading) EndOnWriteSignal(error);
                Fail(r, reading ? d->spool_shown : d->shown, Reason(error));
                return false;
            }
        }
        // `direct` is closed here so that errors reported only on closing are seen. Standard
        // output is only flushed, because later FILEs may write to it too.
        const int error = d->open == &d->direct                        ? d->direct.Close()
                          : std::fflush(out) == 0 && !std::ferror(out) ? 0
                          : errno != 0                                 ? errno
                                                                       : EIO;
        if (error != 0) {
            EndOnWriteSignal(error);
            Fail(r, d->shown, Reason(error));
        }
        return error == 0;
    }
    // Standard input gives no bits to keep, even when the shell opened a file on it.
    const bool from_file = S_ISREG(in.st.st_mode) && !in.standard;
    if (!CommitSafeOutput(&d->safe, from_file ? &in.st : nullptr, o.remove_source, o.force)) {
        EndOnWriteSignal(errno);
        // Without -f, EEXIST means that something took the name after OpenDestination had found it
        // free.
        Fail(r, d->shown, errno == EEXIST && !o.force ? NOT_OVERWRITTEN : Reason(errno));
        return false;
    }
    return true;
}

// Standard output is left open, being shared by the whole run. Spooled bytes are dropped unseen,
// since only FinishDestination copies them out.
void AbandonDestination(Destination* d) {
    d->spool.Close();
    d->direct.Close();
    DiscardSafeOutput(&d->safe);
}

}  // namespace brima::cli
