// SPDX-License-Identifier: MIT
// Restoring, testing and listing one FILE: every member of it, in order.
//
// A FILE is one or more members laid end to end (`cat a.cmp b.cmp` makes two), each a CRC
// header (unless -n) and a stream, decoded by the same file job as PKDecompressFile. After a
// member the decompressor has read past the stream's end (it reads in blocks); the input puts
// those bytes back (input.h) and looks at what follows: nothing, another member (the header's
// words 12 and 9, or with -n a valid mode and dictionary byte), or anything else, which is
// trailing garbage: the data before it is kept, with a warning and exit status 2.
//
// Restored data that fails its CRC is damaged: a named output is never renamed into place,
// standard output has received it already and the exit status says so (1).
// -t and -l decode into a sink that only counts the bytes and folds them into a CRC-32.
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "brima/crc32/crc32.h"
#include "brima/jobs/crc_header.h"
#include "brima/jobs/file_jobs.h"
#include "cli/destination.h"
#include "cli/input.h"
#include "cli/names.h"
#include "cli/operand.h"
#include "cli/outcome.h"
#include "cli/progress.h"
#include "cli/safe_output.h"
#include "cli/work.h"
#include "fileio/file.h"

namespace brima::cli {
namespace {

// What a sink has taken.
struct SinkCount {
    bool fold_crc = false;  // -l shows the CRC of all members' data
    uint64_t bytes = 0;
    uint32_t crc = brima::CRC32_START;
};

ssize_t SinkWrite(void* cookie, const char* buffer, std::size_t size) {
    auto* count = static_cast<SinkCount*>(cookie);
    count->bytes += size;
    if (count->fold_crc)
        count->crc = brima::Crc32Update(reinterpret_cast<const uint8_t*>(buffer), size, count->crc);
    return static_cast<ssize_t>(size);
}

// Only ftell's question (where are we?) is answered, for the progress line.
int SinkSeek(void* cookie, off64_t* offset, int whence) {
    if (whence != SEEK_CUR || *offset != 0) return -1;
    *offset = static_cast<off64_t>(static_cast<SinkCount*>(cookie)->bytes);
    return 0;
}

// A stream that counts what is written to it; false when none can be made.
bool OpenSink(SinkCount* count, fileio::File* out) {
    const cookie_io_functions_t io{nullptr, SinkWrite, SinkSeek, nullptr};
    std::FILE* f = fopencookie(count, "wb", io);
    if (f == nullptr) return false;
    fileio::Adopt(f, out);
    return true;
}

// The first bytes of a further member: the header's two words, or a stream's two bytes.
constexpr std::size_t MEMBER_SIGNATURE = 8;

bool LooksLikeMember(const uint8_t* bytes, std::size_t count, bool with_header) {
    if (with_header) {
        return count == MEMBER_SIGNATURE &&
               std::memcmp(bytes, brima::CRC_HEADER_PLACEHOLDER.data(), MEMBER_SIGNATURE) == 0;
    }
    return count >= 2 && (bytes[0] == brima::MODE_BINARY || bytes[0] == brima::MODE_TEXT) &&
           bytes[1] >= 4 && bytes[1] <= 6;
}

// What follows a member, looked at without taking it.
enum class Behind { NOTHING, MEMBER, GARBAGE };

Behind WhatFollows(Input* in, bool with_header) {
    uint8_t next[MEMBER_SIGNATURE];
    const std::size_t got = std::fread(next, 1, sizeof next, in->file);
    if (got == 0) return Behind::NOTHING;
    in->Unread(got);
    return LooksLikeMember(next, got, with_header) ? Behind::MEMBER : Behind::GARBAGE;
}

// Whether what follows in `in` is nothing but NUL bytes (tar's padding) to its end.
bool OnlyNulsLeft(Input* in) {
    char block[4096];
    for (;;) {
        const std::size_t got = std::fread(block, 1, sizeof block, in->file);
        for (std::size_t i = 0; i < got; ++i)
            if (block[i] != '\0') return false;
        if (got < sizeof block) return in->ReadError() == 0;
    }
}

// Whether the input starts with a member, looked at without taking it.
bool StartsWithMember(Input* in, bool with_header) {
    uint8_t first[MEMBER_SIGNATURE];
    const std::size_t got = std::fread(first, 1, sizeof first, in->file);
    in->Unread(got);
    return LooksLikeMember(first, got, with_header);
}

// Copies the rest of the input to `out`; false when a read or a write failed.
bool CopyThrough(Input* in, std::FILE* out) {
    char block[64 * 1024];
    for (;;) {
        const std::size_t got = std::fread(block, 1, sizeof block, in->file);
        errno = 0;
        if (got > 0 && std::fwrite(block, 1, got, out) != got) return false;
        if (got < sizeof block) return in->ReadError() == 0;
    }
}

// gzip -d NAME: a NAME without the suffix that names no file stands for NAME + suffix when
// that file exists.
std::string CompressedFileOf(const std::string& named, const std::string& suffix) {
    if (named == STANDARD_STREAM || named.ends_with(suffix)) return named;
    struct stat st {};
    const std::string compressed = CompressedName(named, suffix);
    if (lstat(named.c_str(), &st) != 0 && errno == ENOENT && lstat(compressed.c_str(), &st) == 0)
        return compressed;
    return named;
}

// The first member's mode and dictionary size, for -l: the stream's first two bytes.
struct StreamTraits {
    int mode = -1;
    uint32_t dict_size = 0;
};

StreamTraits PeekTraits(Input* in, bool with_header) {
    uint8_t bytes[brima::CRC_HEADER_LENGTH + 2];
    const std::size_t wanted = with_header ? sizeof bytes : 2;
    const std::size_t got = std::fread(bytes, 1, wanted, in->file);
    in->Unread(got);
    StreamTraits t;
    if (got == wanted) {
        const uint8_t* stream = bytes + (wanted - 2);
        t.mode = stream[0];
        if (stream[1] >= 4 && stream[1] <= 6) t.dict_size = 1u << (stream[1] + 6);
    }
    return t;
}

// Decodes every member of `in` into `out`. False after an error message in *r; a warning
// (trailing garbage) leaves the result true.
bool DecodeMembers(const Options& o, const std::string& shown, const std::string& out_shown,
                   Input* in, fileio::File* out, const std::string& out_name,
                   brima::ReadObserver observer, StreamTraits* traits, Report* r) {
    for (int member = 0;; ++member) {
        const uint64_t member_start = in->Consumed();
        if (member == 0) *traits = PeekTraits(in, o.with_header);
        const brima::DecompressJobOutcome outcome =
            brima::DecompressFileJob(in->file, brima::JobDestination{out_name, out}, o.with_header,
                                     observer, ThreadsForFile(o, *in));
        const std::string detail = " (restored data " + outcome.computed_text + ", header " +
                                   outcome.header_crc_text + ")";
        if (!ReportOutcome(outcome.result, outcome.error, detail, shown, out_shown, r))
            return false;
        const uint64_t used = outcome.stream_bytes + (o.with_header ? brima::CRC_HEADER_LENGTH : 0);
        const uint64_t delivered = in->Consumed() - member_start;
        if (used > delivered || !in->Unread(delivered - used)) {
            Fail(r, shown, "the end of a stream could not be found again in the input");
            return false;
        }
        switch (WhatFollows(in, o.with_header)) {
            case Behind::NOTHING:
                if (in->ReadError() == 0) return true;
                Fail(r, shown, Reason(in->ReadError()));
                return false;
            case Behind::MEMBER: continue;
            case Behind::GARBAGE:
                if (OnlyNulsLeft(in)) return true;
                if (in->ReadError() != 0) {
                    Fail(r, shown, Reason(in->ReadError()));
                    return false;
                }
                Warn(r, o.verbosity, shown, "trailing garbage ignored");
                return true;
        }
    }
}

std::string ListingLine(uint64_t compressed, uint64_t original, const SinkCount& sink,
                        const StreamTraits& t, const std::string& file, const std::string& suffix) {
    // The name the file restores to, as gzip lists it.
    std::string restored;
    if (!RestoredName(file, suffix, &restored)) restored = file;
    bool escaped = false;
    const std::string listed = ListedName(restored, &escaped);
    const char* mode = t.mode == static_cast<int>(brima::MODE_TEXT) ? "text" : "binary";
    char line[160];
    std::snprintf(line, sizeof line, "%s%12llu %12llu %6s  %08x  %-6s %5u  ", escaped ? "\\" : "",
                  static_cast<unsigned long long>(compressed),
                  static_cast<unsigned long long>(original),
                  SavedShare(original, compressed).c_str(), static_cast<unsigned>(~sink.crc), mode,
                  static_cast<unsigned>(t.dict_size));
    return line + listed + "\n";
}

}  // namespace

std::string ListingTitles() {
    char line[160];
    std::snprintf(line, sizeof line, "%12s %12s %6s  %-8s  %-6s %5s  %s\n", "compressed",
                  "original", "saved", "crc", "mode", "dict", "name");
    return line;
}

Report RestoreFile(const Options& o, const std::string& named, bool progress_allowed) {
    Report r;
    const std::string file = CompressedFileOf(named, o.suffix);
    const std::string shown = ShownName(file);
    const bool writes = o.action == Action::DECOMPRESS;
    const bool to_stdout = writes && ResultToStandardOutput(o, file);
    std::string target = to_stdout ? STANDARD_STREAM : o.output;
    if (writes && target.empty() && !RestoredName(file, o.suffix, &target)) {
        Warn(&r, o.verbosity, shown,
             "does not end in " + ShownName(o.suffix) +
                 "; name the output with -o or use -c; ignored");
        return r;
    }
    Input in;
    if (!OpenOperand(o, file, &in, &r)) return r;
    Destination d;
    SinkCount sink;
    sink.fold_crc = o.action == Action::LIST;
    fileio::File sink_file;
    fileio::File* out = &sink_file;
    if (writes) {
        if (!OpenDestination(o, target, in, false, &r, &d)) return r;
        out = d.file;
    } else if (!OpenSink(&sink, &sink_file)) {
        Fail(&r, shown, Reason(ENOMEM));
        return r;
    }

    // zcat -f: with -c and -f, an input that is no compressed stream is copied as it is.
    if (writes && to_stdout && o.force && !StartsWithMember(&in, o.with_header)) {
        if (!CopyThrough(&in, out->stream)) {
            const bool reading = in.ReadError() != 0;
            const int error = reading ? in.ReadError() : errno;
            if (!reading) EndOnWriteSignal(error);
            Fail(&r, reading ? shown : d.shown, Reason(error));
            AbandonDestination(&d);
            return r;
        }
        FinishDestination(o, in, &r, &d);
        return r;
    }

    Progress progress;
    StartProgress(&progress, progress_allowed && !to_stdout && file != STANDARD_STREAM, shown, &in,
                  out->stream, false);
    StreamTraits traits;
    const bool decoded = DecodeMembers(o, shown, writes ? d.JobShown() : shown, &in, out, target,
                                       ObserverFor(&progress), &traits, &r);
    EndProgress(&progress);

    if (!writes) {
        sink_file.Close();
        if (!decoded) return r;
        if (o.action == Action::LIST)
            r.out += ListingLine(in.Consumed(), sink.bytes, sink, traits, file, o.suffix);
        else
            Note(&r, o.verbosity, shown, "OK");
        return r;
    }
    if (!decoded) {
        AbandonDestination(&d);
        return r;
    }
    const long restored = std::ftell(d.file->stream);  // -1 on a pipe
    if (!FinishDestination(o, in, &r, &d)) return r;
    if (o.remove_source && file != STANDARD_STREAM && !d.to_stdout) {
        if (const std::string kept = RemoveSource(file, in.st); !kept.empty()) {
            Fail(&r, shown, "restored, but not removed: " + kept);
            return r;
        }
    }
    std::string note = restored < 0
                           ? std::string("done")
                           : SavedShare(static_cast<uint64_t>(restored), in.Consumed()) + " saved";
    if (!d.to_stdout) note += (o.remove_source ? " -- replaced with " : " -- created ") + d.shown;
    Note(&r, o.verbosity, shown, note);
    return r;
}

}  // namespace brima::cli
