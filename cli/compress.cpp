// SPDX-License-Identifier: MIT
// Compressing one FILE, and printing its CRC-32 (--crc).
//
// Compression runs the same file job as PKCompressFile, so the bytes written are the ones
// PKCompressFile writes for the same header, mode and dictionary size. The CRC is the one
// the compressor computes over its input (the header's CRC), read through the same adapter.
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "brima/engine/brima_engine.h"
#include "brima/jobs/compress_threads.h"
#include "brima/crc32/crc32.h"
#include "brima/jobs/file_adapters.h"
#include "brima/jobs/file_jobs.h"
#include "cli/destination.h"
#include "cli/input.h"
#include "cli/names.h"
#include "cli/operand.h"
#include "cli/outcome.h"
#include "cli/progress.h"
#include "cli/work.h"

namespace brima::cli {
namespace {

constexpr uint32_t CRC_READ_BLOCK = 64 * 1024;

// Where a file's stream starts on its output, or -1: standard output may hold other data in
// front of it, and one opened for appending is written at its end, whatever its position.
long StreamStart(std::FILE* f) {
    const int flags = fcntl(fileno(f), F_GETFL);
    if (flags != -1 && (flags & O_APPEND) != 0 && std::fseek(f, 0, SEEK_END) != 0) return -1;
    return std::ftell(f);
}

}  // namespace

uint32_t ThreadsForFile(const Options& o, const Input& in) {
    if (o.files.size() > 1) return 1;
    if (o.threads_given) return o.threads;
    // The input's own stat: the stream the job reads is the history's, with no descriptor.
    return brima::WorthThreads(in.st) ? 0 : 1;
}

Report CompressFile(const Options& o, const std::string& file, bool progress_allowed) {
    Report r;
    const std::string shown = ShownName(file);
    const bool to_stdout = ResultToStandardOutput(o, file);
    const std::string target = to_stdout           ? STANDARD_STREAM
                               : !o.output.empty() ? o.output
                                                   : CompressedName(file, o.suffix);
    if (!to_stdout && o.output.empty() && !o.force && file.ends_with(o.suffix)) {
        Warn(&r, o.verbosity, shown,
             "already has the " + ShownName(o.suffix) + " suffix; unchanged");
        return r;
    }
    Input in;
    if (!OpenOperand(o, file, &in, &r)) return r;
    Destination d;
    if (!OpenDestination(o, target, in, o.with_header, &r, &d)) return r;

    const long start = StreamStart(d.file->stream);
    if (!StartHeader(&d, &in, shown, &r)) {
        AbandonDestination(&d);
        return r;
    }

    Progress progress;
    StartProgress(&progress, progress_allowed && !to_stdout && file != STANDARD_STREAM, shown, &in,
                  d.file->stream, true);
    const bool job_header = o.with_header && d.header == HeaderWay::BY_JOB;
    brima::CompressJobSettings settings{job_header, o.mode, o.dict_size};
    settings.level = o.level;
    if (brima::LevelChoosesItself(o.level)) {
        if (!o.mode_given) settings.mode = brima::BEST_MODE_AUTO;
        if (!o.dict_given) settings.dict_size = brima::BEST_DICT_AUTO;
    } else if (o.level == brima::LEVEL_DEFAULT) {
        settings.threads = ThreadsForFile(o, in);
    }
    const brima::CompressJobOutcome outcome = brima::CompressFileJob(
        in.file, brima::JobDestination{target, d.file}, settings, ObserverFor(&progress));
    EndProgress(&progress);
    // The job left the position behind the header it filled; the size is at the end.
    std::FILE* written = d.file->stream;
    const long end = std::fseek(written, 0, SEEK_END) == 0 ? std::ftell(written) : -1;
    const long compressed = start >= 0 && end >= start ? end - start : -1;
    if (!ReportOutcome(outcome.result, outcome.error, {}, shown, d.JobShown(), &r) ||
        !EndHeader(&d, outcome.crc, shown, &r)) {
        AbandonDestination(&d);
        return r;
    }
    if (!FinishDestination(o, in, &r, &d)) return r;
    // Another program truncated or extended the file while it was read: what was read is
    // compressed, and the source is all there is of the rest.
    if (!in.standard && S_ISREG(in.st.st_mode) &&
        in.Consumed() != static_cast<uint64_t>(in.st.st_size)) {
        Warn(&r, o.verbosity, shown, "file size changed while compressing");
        return r;
    }
    if (o.remove_source && file != STANDARD_STREAM && !d.to_stdout) {
        if (const std::string kept = RemoveSource(file, in.st); !kept.empty()) {
            Fail(&r, shown, "compressed, but not removed: " + kept);
            return r;
        }
    }
    std::string note =
        compressed < 0 ? std::string("done")
                       : SavedShare(in.Consumed(), static_cast<uint64_t>(compressed)) + " saved";
    if (!d.to_stdout) note += (o.remove_source ? " -- replaced with " : " -- created ") + d.shown;
    Note(&r, o.verbosity, shown, note);
    return r;
}

Report CrcOfFile(const Options& o, const std::string& file) {
    Report r;
    Input in;
    if (!OpenOperand(o, file, &in, &r)) return r;
    const std::string shown = ShownName(file);
    brima::FileCallbackContext ctx{1, in.file, nullptr, brima::CRC32_START, false, false, 0, 0};
    std::vector<uint8_t> block(CRC_READ_BLOCK);
    for (;;) {
        uint32_t size = CRC_READ_BLOCK;
        if (brima::ReadSource(block.data(), &size, &ctx) == 0) break;
    }
    if (ctx.read_failed || in.ReadError() != 0) {
        Fail(&r, shown, Reason(in.ReadError() != 0 ? in.ReadError() : ctx.read_error));
        return r;
    }
    bool escaped = false;
    const std::string listed = ListedName(file, &escaped);
    char digits[16];
    std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(~ctx.crc));
    r.out += (escaped ? "\\" : "") + std::string(digits) + "  " + listed + "\n";
    return r;
}

}  // namespace brima::cli
