// SPDX-License-Identifier: MIT
// End-to-end and memory runs: scratch files, the interpreter and gzip as children.
#include "bench/file_runs.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "bench/child_process.h"

namespace bench {
namespace {

namespace fs = std::filesystem;

// These four paths come from macros that must expand to string constants, since constexpr pointers
// are built from them at compile time.
constexpr const char* REGINA = BENCH_REGINA;
constexpr const char* GZIP = BENCH_GZIP;
constexpr const char* LIBRARY_DIR = BENCH_LIBRARY_DIR;
constexpr const char* REXX_PROGRAM = BENCH_REXX_PROGRAM;
// 1 MiB per read. FilesIdentical uses the same chunk for both files, so their read counts can be
// compared directly.
constexpr std::size_t COMPARE_CHUNK = 1 << 20;
// Peak memory that moves by less than this between two files, once the staging rings are full, is
// allocator and page-cache noise, not a buffer that grows with the file.
constexpr long FLAT_MEMORY_KIB = 1024;

// Size in units of 10^6 bytes, as the MB/s figures use, not MiB. A file that is absent or
// unreadable counts as 0, so a failed step cannot throw here while the table is being printed.
double FileMegabytes(const std::string& path) {
    std::error_code ec;
    const auto n = fs::file_size(path, ec);
    return ec ? 0 : static_cast<double>(n) / 1e6;
}

// The library directory goes into the child's LD_LIBRARY_PATH so that its dynamic loader searches
// there for libbrima.so, the file FileRunsPossible looks for.
ChildRun RunRexx(const char* op, const std::string& source, const std::string& destination) {
    ChildCommand c;
    c.argv = {REGINA, REXX_PROGRAM, op, source, destination};
    c.environment_overrides = {std::string("LD_LIBRARY_PATH=") + LIBRARY_DIR};
    return RunChild(c);
}

// With -c and both ends redirected, gzip works as a plain filter: the source stays in place, where
// gzip given a file name would replace it, and the caller picks the output name. The same call
// serves for compressing ("-6") and restoring ("-d").
ChildRun RunGzip(const char* flag, const std::string& source, const std::string& destination) {
    ChildCommand c;
    c.argv = {GZIP, flag, "-c"};
    c.stdin_path = source;
    c.stdout_path = destination;
    return RunChild(c);
}

// A child that could not be started has no meaningful exit code, so started is tested first.
bool Succeeded(const ChildRun& r) { return r.started && r.exit_code == 0; }

// What the file runs need; false (after saying what is missing) when they cannot run.
bool FileRunsPossible(const BenchOptions& options) {
    std::error_code ec;
    fs::create_directories(options.scratch_dir, ec);
    const std::string library = std::string(LIBRARY_DIR) + "/libbrima.so";
    // The first thing missing is the one reported. The error from creating the scratch directory
    // comes last; a directory that already exists is not an error.
    const char* missing = !fs::exists(REGINA)         ? REGINA
                          : !fs::exists(library)      ? "libbrima.so"
                          : !fs::exists(REXX_PROGRAM) ? REXX_PROGRAM
                          : ec                        ? options.scratch_dir.c_str()
                                                      : nullptr;
    if (missing) std::printf("file runs skipped: %s is missing\n", missing);
    return missing == nullptr;
}

// One measured step of the end-to-end table, over its repetitions.
struct Step {
    const char* name;
    // Zero in best means that no run has been added yet. Add relies on this to take the first time
    // as it is, because a minimum against 0 would stay 0.
    double best = 0, worst = 0;
    long peak_kib = 0;
    bool failed = false;
    // Folds one repetition into the step: shortest and longest wall time, and the largest memory
    // peak. One failed run marks the whole step as failed, and later successes do not clear it;
    // PrintStep and PrintVersus then show no figures from it.
    void Add(const ChildRun& r) {
        if (!Succeeded(r)) failed = true;
        best = best == 0 ? r.wall_seconds : std::min(best, r.wall_seconds);
        worst = std::max(worst, r.wall_seconds);
        peak_kib = std::max(peak_kib, r.peak_resident_kib);
    }
};

void PrintStep(const Step& s, double megabytes, double output_megabytes) {
    if (s.failed) {
        std::printf("  %-28s FAILED\n", s.name);
        return;
    }
    // Speed is taken from the best run, and the spread says how far the worst lies above it: best
    // 2.0 s and worst 2.1 s give 5.0%. The peak is kept in KiB and printed in MiB.
    std::printf("  %-28s %8.3f %9.1f %7.1f%% %10.1f %9.1f\n", s.name, s.best, megabytes / s.best,
                100.0 * (s.worst - s.best) / s.best, output_megabytes,
                static_cast<double>(s.peak_kib) / 1024.0);
}

// The ratio is their best time over ours, so above 1 means ours is faster. With theirs 3.0 s, ours
// 2.0 s and 2.0 needed, the ratio is 1.50 and the line reads "MISSED by 25%", the shortfall as a
// share of the target.
void PrintVersus(const char* what, const Step& ours, const Step& theirs, double needed) {
    if (ours.failed || theirs.failed) return;
    const double ratio = theirs.best / ours.best;
    std::printf("  %-40s %5.2fx  ", what, ratio);
    if (ratio >= needed)
        std::printf("met\n");
    else
        std::printf("MISSED by %.0f%%\n", 100.0 * (needed - ratio) / needed);
}

}  // namespace

// The bytes must not be empty: each pass would then add 0 to written and the loop would not end.
// RunEndToEnd and RunMemoryFigures return early on an empty corpus for this reason.
bool WriteRepeated(const std::string& path, std::span<const uint8_t> bytes, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (std::size_t written = 0; written < size && out;) {
        // The last copy is cut to fit: 10 bytes repeated to 25 are written as 10, 10 and 5.
        const std::size_t n = std::min(bytes.size(), size - written);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(n));
        written += n;
    }
    return static_cast<bool>(out);
}

bool FilesIdentical(const std::string& a, const std::string& b) {
    std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
    if (!fa || !fb) return false;
    std::vector<char> ba(COMPARE_CHUNK), bb(COMPARE_CHUNK);
    while (true) {
        fa.read(ba.data(), static_cast<std::streamsize>(ba.size()));
        fb.read(bb.data(), static_cast<std::streamsize>(bb.size()));
        // Different counts mean different lengths, and the check must precede memcmp, which
        // compares only the first file's count.
        if (fa.gcount() != fb.gcount()) return false;
        if (std::memcmp(ba.data(), bb.data(), static_cast<std::size_t>(fa.gcount())) != 0)
            return false;
        // A short read puts a stream in a failed state, which marks the end of the file. A file of
        // exactly 1 MiB needs a second read, which returns 0 bytes from both, before the loop
        // stops here.
        if (!fa || !fb) return !fa && !fb;
    }
}

void RunEndToEnd(const Corpus& text, const BenchOptions& options) {
    if (text.bytes.empty() || !FileRunsPossible(options)) return;
    const std::string dir = options.scratch_dir + "/";
    const std::string source = dir + "end_to_end.txt", ours = source + ".cmp",
                      ours_back = source + ".cmp.out", gz = source + ".gz",
                      gz_back = source + ".gz.out";
    if (!WriteRepeated(source, text.bytes, options.end_to_end_bytes)) {
        std::printf("end to end skipped: cannot write %s\n", source.c_str());
        return;
    }
    const double mb = static_cast<double>(options.end_to_end_bytes) / 1e6;
    std::fprintf(stderr, "  end to end on %.0f MB, %d rounds\n", mb, options.file_repetitions);

    Step compress{"PKCompressFile (regina)"}, restore{"PKDecompressFile (regina)"}, gzip{"gzip -6"},
        gunzip{"gzip -d"};
    // The order matters: each restore reads the stream that the compressor just before it wrote.
    // Running all four steps in each round also spreads a slow spell of the machine over ours and
    // gzip's alike.
    for (int i = 0; i < options.file_repetitions; ++i) {
        compress.Add(RunRexx("compress", source, ours));
        restore.Add(RunRexx("restore", ours, ours_back));
        gzip.Add(RunGzip("-6", source, gz));
        gunzip.Add(RunGzip("-d", gz, gz_back));
    }
    // Compared once, after the loop, so this covers the files left by the last round, and the
    // reading stays out of the timed runs. A failed restore is not compared, as its output may be
    // left from an earlier round.
    const bool ours_same = !restore.failed && FilesIdentical(source, ours_back);
    const bool gzip_same = !gunzip.failed && FilesIdentical(source, gz_back);

    std::printf(
        "\nend to end through the interpreter: %zu MiB (%.1f MB) file, %s corpus repeated, "
        "best of %d\n",
        options.end_to_end_bytes / MIB, mb, text.name.c_str(), options.file_repetitions);
    std::printf("  %-28s %8s %9s %8s %10s %9s\n", "step", "wall s", "MB/s", "spread", "output MB",
                "peak MiB");
    PrintStep(compress, mb, FileMegabytes(ours));
    PrintStep(gzip, mb, FileMegabytes(gz));
    PrintStep(restore, mb, FileMegabytes(ours_back));
    PrintStep(gunzip, mb, FileMegabytes(gz_back));
    std::printf("  MB/s of the uncompressed file; round trips byte-identical: ours %s, gzip %s\n",
                ours_same ? "yes" : "NO", gzip_same ? "yes" : "NO");
    PrintVersus("PKCompressFile >= gzip -6", compress, gzip, 1.0);
    PrintVersus("PKDecompressFile >= 2x gzip -d", restore, gunzip, 2.0);
    for (const auto& f : {source, ours, ours_back, gz, gz_back}) fs::remove(f);
}

void RunMemoryFigures(const Corpus& text, const BenchOptions& options) {
    if (text.bytes.empty() || !FileRunsPossible(options)) return;
    const std::string dir = options.scratch_dir + "/";
    // The baseline for the table: the interpreter's own footprint, without compressing a file. If
    // this run fails, the final verdict is "runs failed" too.
    const ChildRun alone = RunRexx("load", "", "");
    std::printf("\npeak resident size of the regina process (ru_maxrss), %s corpus repeated\n",
                text.name.c_str());
    std::printf("  %-10s %16s %18s %11s %10s %s\n", "file", "PKCompressFile", "PKDecompressFile",
                "compress s", "restore s", "check");
    std::printf("  %-10s %12.1f MiB   (regina loading BRIMA and calling nothing)\n", "none",
                static_cast<double>(alone.peak_resident_kib) / 1024.0);
    // Peak sizes by file, compress and restore. The file jobs stage through rings of a fixed
    // size (read ahead, write behind), which a small file does not fill: the peak grows up to
    // their size and then no further. So the growth from the first file to the second is the
    // rings filling, and the verdict is on the growth after that, to the largest file.
    std::vector<std::array<long, 2>> peaks;
    bool all_ok = Succeeded(alone);
    for (std::size_t i = 0; i < options.memory_file_bytes.size(); ++i) {
        const std::size_t size = options.memory_file_bytes[i];
        std::fprintf(stderr, "  memory on %zu MiB\n", size / MIB);
        const std::string source = dir + "memory.txt", packed = source + ".cmp",
                          back = source + ".out";
        if (!WriteRepeated(source, text.bytes, size)) {
            std::printf("  cannot write %s\n", source.c_str());
            return;
        }
        const ChildRun c = RunRexx("compress", source, packed);
        const ChildRun r = RunRexx("restore", packed, back);
        // The files are compared only if both children succeeded; one bad size is enough to clear
        // all_ok for the final verdict.
        const bool same = Succeeded(c) && Succeeded(r) && FilesIdentical(source, back);
        all_ok = all_ok && same;
        std::printf("  %6zu MiB %12.1f MiB %14.1f MiB %11.2f %10.2f %s\n", size / MIB,
                    static_cast<double>(c.peak_resident_kib) / 1024.0,
                    static_cast<double>(r.peak_resident_kib) / 1024.0, c.wall_seconds,
                    r.wall_seconds, same ? "byte-identical" : "FAILED");
        // Added even when a run failed, so that index i in peaks still belongs to index i in
        // options.memory_file_bytes, which growth relies on.
        peaks.push_back({c.peak_resident_kib, r.peak_resident_kib});
        // Removed before the next size is written, so the scratch directory holds the files of one
        // size at a time.
        for (const auto& f : {source, packed, back}) fs::remove(f);
    }
    // Prints the change in both directions and returns the larger, so growth in either one decides
    // the verdict: compress +200 KiB and restore +1500 KiB give 1500, which is above
    // FLAT_MEMORY_KIB.
    const auto growth = [&](std::size_t from, std::size_t to, const char* verdict) {
        const long compress = peaks[to][0] - peaks[from][0];
        const long restore = peaks[to][1] - peaks[from][1];
        std::printf("  growth from %zu MiB to %zu MiB: compress %+ld KiB, restore %+ld KiB%s\n",
                    options.memory_file_bytes[from] / MIB, options.memory_file_bytes[to] / MIB,
                    compress, restore, verdict);
        return std::max(compress, restore);
    };
    // The verdict needs three sizes. With two, the second would be compared with itself and the
    // growth would be 0 whatever the jobs did.
    if (peaks.size() < 3) return;
    growth(0, 1, " (the staging rings filling)");
    const long later = growth(1, peaks.size() - 1, "");
    // Failed runs are tested first, because peaks from children that stopped early say nothing
    // about growth.
    std::printf("  %s\n", !all_ok                    ? "runs failed"
                          : later <= FLAT_MEMORY_KIB ? "flat once the rings are full (within 1 MiB)"
                                                     : "GROWS with the file");
}

}  // namespace bench
