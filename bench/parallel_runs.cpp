// SPDX-License-Identifier: MIT
// The parallel compressor and decompressor on one large file, beside CompressStream and
// DecompressStream, pigz, zstd -T and (for restoring) cat, whose copy is what the page cache
// allows a file-to-file run at most.
//
// Every row is a child process compressing the file to a file (ours through this program run
// afresh as a small compressing child, the peers as themselves), measured from outside for
// wall time and peak resident size, best of the file repetitions, rows interleaved within a
// round so that the machine's load falls on all of them alike. The load average before and
// after is printed: the machine is shared, and a speed-up can only use the cores that are idle.
// Each run writes a new file (the previous round's is removed first), so no run pays for
// flushing an older one.
#include "bench/parallel_runs.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bench/child_process.h"
#include "bench/file_runs.h"
#include "bench/memory_callbacks.h"
#include "brima/engine/brima_engine.h"

namespace bench {
namespace {

namespace fs = std::filesystem;

constexpr const char* CHILD_FLAG = "--compress-parallel-child";
constexpr const char* RESTORE_CHILD_FLAG = "--decompress-parallel-child";
constexpr const char* SINGLE = "single";  // the child's thread word for CompressStream itself
constexpr uint32_t THREAD_COUNTS[] = {1, 2, 4, 8, 15};
constexpr uint32_t PEER_THREAD_COUNTS[] = {1, 8, 15};
constexpr std::size_t FILE_BUFFER = 1 << 20;

uint32_t ReadFile(uint8_t* buffer, uint32_t* size, void* user_param) {
    return static_cast<uint32_t>(std::fread(buffer, 1, *size, static_cast<std::FILE*>(user_param)));
}

// A child's two files, each with a buffer of FILE_BUFFER bytes of its own (setvbuf with no
// buffer keeps glibc's of 4 KiB, and then every 4096-byte write is a system call).
struct Files {
    std::FILE* in = nullptr;
    std::FILE* out = nullptr;
    std::unique_ptr<char[]> in_buffer{new char[FILE_BUFFER]};
    std::unique_ptr<char[]> out_buffer{new char[FILE_BUFFER]};

    bool Open(const char* source, const char* destination) {
        in = std::fopen(source, "rb");
        out = std::fopen(destination, "wb");
        if (in == nullptr || out == nullptr) return false;
        std::setvbuf(in, in_buffer.get(), _IOFBF, FILE_BUFFER);
        std::setvbuf(out, out_buffer.get(), _IOFBF, FILE_BUFFER);
        return true;
    }
};

uint32_t ReadFiles(uint8_t* buffer, uint32_t* size, void* user_param) {
    return ReadFile(buffer, size, static_cast<Files*>(user_param)->in);
}

void WriteFiles(uint8_t* buffer, uint32_t* size, void* user_param) {
    std::fwrite(buffer, 1, *size, static_cast<Files*>(user_param)->out);
}

std::string LoadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

struct Row {
    std::string name;
    uint32_t threads = 1;
    std::vector<std::string> argv;
    std::string stdin_path;
    std::string output;
    double best = 0;
    long peak_kib = 0;
    bool failed = false;
    bool same = true;  // ours: byte-identical to CompressStream's stream

    void Add(const ChildRun& r) {
        if (!r.started || r.exit_code != 0) failed = true;
        best = best == 0 ? r.wall_seconds : std::min(best, r.wall_seconds);
        peak_kib = std::max(peak_kib, r.peak_resident_kib);
    }
};

// Runs every row `rounds` times, the rows interleaved within a round so that the machine's
// load falls on all of them alike; a row for which on_stdout holds has its standard output
// written to its output file. after(row) follows each run.
template <typename OnStdout, typename After>
void RunRounds(std::vector<Row>& rows, int rounds, OnStdout on_stdout, After after) {
    std::error_code ec;
    for (int round = 0; round < rounds; ++round) {
        for (Row& row : rows) {
            if (!fs::exists(row.argv[0])) {
                row.failed = true;
                continue;
            }
            ChildCommand c;
            c.argv = row.argv;
            c.stdin_path = row.stdin_path;
            if (on_stdout(row)) c.stdout_path = row.output;
            // A fresh file every run: ext4 flushes a file truncated on opening to the disk when
            // it is closed, which would put a disk write of the previous round's output into
            // the timed run (up to 0.15 s, as much as a tenth of a 15-thread row).
            fs::remove(row.output, ec);
            row.Add(RunChild(c));
            after(row);
        }
    }
}

bool Ours(const Row& row) {
    return row.name.starts_with("Decompress") || row.name.starts_with("brima");
}

double FileMegabytesOf(const std::string& path) {
    std::error_code ec;
    const auto n = fs::file_size(path, ec);
    return ec ? 0 : static_cast<double>(n) / 1e6;
}

}  // namespace

bool IsParallelChildCall(int argc, char** argv) {
    return argc == 5 && (std::string_view(argv[1]) == CHILD_FLAG ||
                         std::string_view(argv[1]) == RESTORE_CHILD_FLAG);
}

namespace {

// brima_bench --decompress-parallel-child SOURCE DESTINATION THREADS|single
int RestoreChildMain(char** argv) {
    Files files;
    if (!files.Open(argv[2], argv[3])) return 1;
    brima::WorkPtr<brima::DecompressWork> work(brima::CreateDecompressWork());
    if (!work) return 1;
    uint32_t result = 0;
    if (std::string_view(argv[4]) == SINGLE) {
        result = brima::DecompressStream(ReadFiles, WriteFiles, work.get(), &files);
    } else {
        const auto threads = static_cast<uint32_t>(std::atoi(argv[4]));
        result =
            brima::DecompressStreamParallel(ReadFiles, WriteFiles, work.get(), &files, threads);
    }
    const bool closed = std::fclose(files.out) == 0;
    std::fclose(files.in);
    return result == brima::RESULT_OK && closed ? 0 : 1;
}

}  // namespace

// brima_bench --compress-parallel-child SOURCE DESTINATION THREADS|single
int ParallelChildMain(int argc, char** argv) {
    if (!IsParallelChildCall(argc, argv)) return 2;
    if (std::string_view(argv[1]) == RESTORE_CHILD_FLAG) return RestoreChildMain(argv);
    Files files;
    if (!files.Open(argv[2], argv[3])) return 1;
    brima::WorkPtr<brima::CompressWork> work(brima::CreateCompressWork());
    const uint32_t mode = brima::MODE_TEXT, dict = 4096;
    uint32_t result = 0;
    if (std::string_view(argv[4]) == SINGLE) {
        result = brima::CompressStream(ReadFiles, WriteFiles, work.get(), &files, &mode, &dict);
    } else {
        const auto threads = static_cast<uint32_t>(std::atoi(argv[4]));
        result = brima::CompressStreamParallel(ReadFiles, WriteFiles, work.get(), &files, &mode,
                                               &dict, threads);
    }
    const bool closed = std::fclose(files.out) == 0;
    std::fclose(files.in);
    return result == brima::RESULT_OK && closed ? 0 : 1;
}

namespace {

// The rows of one file, interleaved round by round, and their table. `title` says what the
// file is, `goal` what the rows aim at.
void RunManyCores(const std::string& source, std::size_t bytes, const std::string& title,
                  const char* goal, const BenchOptions& options) {
    std::error_code ec;
    const double mb = static_cast<double>(bytes) / 1e6;
    std::vector<Row> rows;
    const std::string single_output = source + ".single";
    const Row single{"CompressStream",
                     1,
                     {"/proc/self/exe", CHILD_FLAG, source, single_output, SINGLE},
                     "",
                     single_output};
    rows.push_back(single);
    for (uint32_t t : THREAD_COUNTS) {
        const std::string out = source + ".p" + std::to_string(t);
        rows.push_back({"CompressStreamParallel",
                        t,
                        {"/proc/self/exe", CHILD_FLAG, source, out, std::to_string(t)},
                        "",
                        out});
    }
    for (uint32_t t : PEER_THREAD_COUNTS) {
        const std::string n = std::to_string(t);
        rows.push_back(
            {"pigz -6", t, {"/usr/bin/pigz", "-6", "-p", n, "-c"}, source, source + ".gz" + n});
    }
    for (uint32_t t : PEER_THREAD_COUNTS) {
        const std::string n = std::to_string(t);
        rows.push_back({"zstd -3",
                        t,
                        {"/usr/bin/zstd", "-3", "-q", "-T" + n, "-c"},
                        source,
                        source + ".zst" + n});
    }

    const std::string load_before = LoadAverage();
    std::fprintf(stderr, "  parallel runs on %.0f MB, %d rounds\n", mb, options.file_repetitions);
    RunRounds(
        rows, options.file_repetitions, [](const Row& row) { return !row.stdin_path.empty(); },
        [](Row&) {});
    const std::string load_after = LoadAverage();
    for (Row& row : rows) {
        if (row.name == "CompressStreamParallel")
            row.same = FilesIdentical(single.output, row.output);
    }

    std::printf("\n%s: %zu MiB (%.1f MB), file to file, best of %d\n", title.c_str(), bytes / MIB,
                mb, options.file_repetitions);
    std::printf("  load average (1, 5, 15 min) before: %s, after: %s\n", load_before.c_str(),
                load_after.c_str());
    std::printf("  %-24s %7s %8s %9s %9s %9s %10s %9s %s\n", "compressor", "threads", "wall s",
                "MB/s", "speed-up", "vs single", "output MB", "peak MiB", "stream");
    double base = 0;
    for (const Row& row : rows) {
        if (row.threads == 1) base = row.failed ? 0 : row.best;
        if (row.failed) {
            std::printf("  %-24s %7u FAILED\n", row.name.c_str(), row.threads);
            continue;
        }
        const bool ours = row.name == "CompressStreamParallel";
        const char* stream = ours ? (row.same ? "identical" : "DIFFERS") : "";
        const double versus_single = ours && !rows[0].failed ? rows[0].best / row.best : 0.0;
        std::printf("  %-24s %7u %8.3f %9.1f %8.2fx %8.2fx %10.1f %9.1f %s\n", row.name.c_str(),
                    row.threads, row.best, mb / row.best, base > 0 ? base / row.best : 0.0,
                    versus_single, FileMegabytesOf(row.output),
                    static_cast<double>(row.peak_kib) / 1024.0, stream);
    }
    std::printf(
        "  speed-up: to the same compressor's 1-thread row (ours: CompressStreamParallel "
        "with 1 thread); vs single: to CompressStream;\n  stream: against "
        "CompressStream's, byte for byte\n");
    std::printf("  goal: %s\n", goal);
    for (const Row& row : rows) fs::remove(row.output);
}

}  // namespace

void RunParallelFigures(const Corpus& text, const BenchOptions& options) {
    std::error_code ec;
    fs::create_directories(options.scratch_dir, ec);
    const std::string source = options.scratch_dir + "/parallel.txt";
    if (text.bytes.empty() || !WriteRepeated(source, text.bytes, options.end_to_end_bytes)) {
        std::printf("parallel runs skipped: cannot write %s\n", source.c_str());
        return;
    }
    RunManyCores(source, options.end_to_end_bytes,
                 "one large file on many cores (the " + text.name + " corpus repeated)",
                 "CompressStreamParallel 6x with 8 threads, 10x with 15", options);
    fs::remove(source);
}

void RunRunLengthFigures(const BenchOptions& options) {
    std::error_code ec;
    fs::create_directories(options.scratch_dir, ec);
    // A sparse file: its zeros are read without a disk behind them.
    const std::string source = options.scratch_dir + "/zeros";
    fs::remove(source, ec);
    { std::ofstream create(source, std::ios::binary); }
    fs::resize_file(source, options.run_bytes, ec);
    if (ec) {
        std::printf("run-length figures skipped: cannot make %s\n", source.c_str());
        return;
    }
    RunManyCores(source, options.run_bytes, "a run of one byte value (zeros, a sparse file)",
                 "CompressStream 500 MB/s on one thread; CompressStreamParallel faster with "
                 "more threads",
                 options);
    fs::remove(source);
}

namespace {

void DiscardOutput(uint8_t*, uint32_t*, void*) {}

std::vector<uint8_t> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The engine alone, in this process: the stream read from memory and written to a buffer of
// the output's size, each thread count best of `reps`, interleaved; every output is compared
// with the source.
void PrintInMemory(const std::vector<uint8_t>& bytes, const std::vector<uint8_t>& source,
                   int reps) {
    std::vector<uint8_t> output(source.size());
    brima::WorkPtr<brima::DecompressWork> work(brima::CreateDecompressWork());
    if (!work) return;
    std::vector<double> best(std::size(THREAD_COUNTS), 0);
    bool same = true;
    for (int rep = 0; rep < reps; ++rep) {
        for (std::size_t k = 0; k < std::size(THREAD_COUNTS); ++k) {
            MemoryStreams m;
            m.input = bytes;
            m.output = &output;
            const auto start = std::chrono::steady_clock::now();
            const uint32_t result =
                THREAD_COUNTS[k] == 1
                    ? brima::DecompressStream(ReadFromMemory, WriteToMemory, work.get(), &m)
                    : brima::DecompressStreamParallel(ReadFromMemory, WriteToMemory, work.get(), &m,
                                                      THREAD_COUNTS[k]);
            const double s =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            same = same && result == brima::RESULT_OK && m.output_size == source.size() &&
                   std::memcmp(output.data(), source.data(), source.size()) == 0;
            best[k] = best[k] == 0 ? s : std::min(best[k], s);
        }
    }
    std::printf("  the engine alone, from memory to memory in this process, best of %d:", reps);
    for (std::size_t k = 0; k < std::size(THREAD_COUNTS); ++k)
        std::printf(" %u thread%s %.3f s (%.2fx)", THREAD_COUNTS[k],
                    THREAD_COUNTS[k] == 1 ? "" : "s", best[k], best[0] / best[k]);
    std::printf("; output %s\n", same ? "identical" : "DIFFERS");
}

// The restore's own figures from one in-process call on the compressed stream: how many tokens
// a chunk's worker decoded before its chunk met the one before, and past its end until then.
void PrintMeetings(const std::vector<uint8_t>& bytes) {
    MemoryStreams m;
    m.input = bytes;
    brima::WorkPtr<brima::DecompressWork> work(brima::CreateDecompressWork());
    brima::ParallelDecompressShape shape;
    shape.threads = 15;
    brima::ParallelDecompressStats st;
    if (!work || brima::DecompressStreamParallelShaped(ReadFromMemory, DiscardOutput, work.get(),
                                                       &m, shape, nullptr, &st) != brima::RESULT_OK)
        return;
    const double chunks = st.chunks > 1 ? static_cast<double>(st.chunks - 1) : 1.0;
    std::printf(
        "  meetings (15 threads, chunks of %u KiB): %llu chunks, %llu taken from the "
        "meeting; tokens dropped before it %.1f a chunk (most %llu), decoded past a "
        "chunk's end until it %.1f a chunk (most %llu); tokens the caller's thread "
        "decoded itself %llu; rounds of a chunk's bytes after its first %llu\n",
        shape.chunk_bytes >> 10, static_cast<unsigned long long>(st.chunks),
        static_cast<unsigned long long>(st.taken), static_cast<double>(st.dropped_tokens) / chunks,
        static_cast<unsigned long long>(st.dropped_max),
        static_cast<double>(st.overrun_tokens) / chunks,
        static_cast<unsigned long long>(st.overrun_max),
        static_cast<unsigned long long>(st.own_tokens), static_cast<unsigned long long>(st.rounds));
}

}  // namespace

void RunParallelRestoreFigures(const Corpus& text, const BenchOptions& options) {
    std::error_code ec;
    fs::create_directories(options.scratch_dir, ec);
    const std::string source = options.scratch_dir + "/restore.txt";
    const std::string packed = source + ".brm";
    const std::string packed_cmp = source + ".cmp";  // with the CRC header, for the command
    if (text.bytes.empty() || !WriteRepeated(source, text.bytes, options.end_to_end_bytes)) {
        std::printf("parallel restore runs skipped: cannot write %s\n", source.c_str());
        return;
    }
    // The compressed files, untimed: ours, pigz's and zstd's.
    RunChild({{"/proc/self/exe", CHILD_FLAG, source, packed, "0"}, "", "", {}});
    RunChild(
        {{(fs::read_symlink("/proc/self/exe", ec).parent_path() / "brima").string(), "-c", source},
         "",
         packed_cmp,
         {}});
    RunChild({{"/usr/bin/pigz", "-6", "-c"}, source, source + ".gz", {}});
    RunChild({{"/usr/bin/zstd", "-3", "-q", "-c"}, source, source + ".zst", {}});
    const double mb = static_cast<double>(options.end_to_end_bytes) / 1e6;

    std::vector<Row> rows;
    const std::string out = source + ".out";
    rows.push_back({"DecompressStream",
                    1,
                    {"/proc/self/exe", RESTORE_CHILD_FLAG, packed, out, SINGLE},
                    "",
                    out});
    for (uint32_t t : THREAD_COUNTS) {
        if (t == 1) continue;  // one thread is DecompressStream itself
        rows.push_back({"DecompressStreamParallel",
                        t,
                        {"/proc/self/exe", RESTORE_CHILD_FLAG, packed, out, std::to_string(t)},
                        "",
                        out});
    }
    // The command as users run it: the file job reads ahead and writes behind on threads of
    // its own, so the writes leave the restoring thread.
    const std::string command =
        (fs::read_symlink("/proc/self/exe", ec).parent_path() / "brima").string();
    for (uint32_t t : THREAD_COUNTS) {
        rows.push_back(
            {"brima -d", t, {command, "-d", "-c", "-T", std::to_string(t), packed_cmp}, "", out});
    }
    for (uint32_t t : PEER_THREAD_COUNTS) {
        const std::string n = std::to_string(t);
        rows.push_back({"pigz -d", t, {"/usr/bin/pigz", "-d", "-p", n, "-c"}, source + ".gz", out});
    }
    for (uint32_t t : PEER_THREAD_COUNTS) {
        const std::string n = std::to_string(t);
        rows.push_back(
            {"zstd -d", t, {"/usr/bin/zstd", "-d", "-q", "-T" + n, "-c"}, source + ".zst", out});
    }
    // What the page cache allows: cat copies in the kernel (copy_file_range), dd through
    // read and write of 1 MiB as a restore must.
    rows.push_back({"cat", 1, {"/bin/cat", source}, "", out});
    rows.push_back(
        {"dd bs=1M", 1, {"/bin/dd", "if=" + source, "of=" + out, "bs=1M", "status=none"}, "", out});

    const std::string load_before = LoadAverage();
    std::fprintf(stderr, "  parallel restore runs on %.0f MB, %d rounds\n", mb,
                 options.file_repetitions);
    // Every row writes the same output file, checked after each run.
    RunRounds(
        rows, options.file_repetitions,
        [](const Row& row) {
            return !row.stdin_path.empty() || row.name == "cat" || row.name == "brima -d";
        },
        [&source](Row& row) {
            if (Ours(row)) row.same = row.same && FilesIdentical(source, row.output);
        });
    const std::string load_after = LoadAverage();

    std::printf(
        "\none large file restored on many cores: %zu MiB (%.1f MB) of %s corpus "
        "repeated, compressed %.1f MB, file to file, best of %d\n",
        options.end_to_end_bytes / MIB, mb, text.name.c_str(), FileMegabytesOf(packed),
        options.file_repetitions);
    std::printf("  load average (1, 5, 15 min) before: %s, after: %s\n", load_before.c_str(),
                load_after.c_str());
    std::printf("  %-24s %7s %8s %9s %9s %10s %9s %s\n", "restorer", "threads", "wall s", "MB/s",
                "speed-up", "vs single", "peak MiB", "output");
    const double single = rows[0].failed ? 0 : rows[0].best;
    double base = single;
    for (const Row& row : rows) {
        if (row.threads == 1) base = row.failed ? 0 : row.best;
        if (row.failed) {
            std::printf("  %-24s %7u FAILED\n", row.name.c_str(), row.threads);
            continue;
        }
        const bool ours = Ours(row);
        std::printf("  %-24s %7u %8.3f %9.1f %8.2fx %9.2fx %9.1f %s\n", row.name.c_str(),
                    row.threads, row.best, mb / row.best, base > 0 ? base / row.best : 0.0,
                    ours && single > 0 ? single / row.best : 0.0,
                    static_cast<double>(row.peak_kib) / 1024.0,
                    ours ? (row.same ? "identical" : "DIFFERS") : "");
    }
    std::printf(
        "  speed-up: to the same restorer's 1-thread row (DecompressStreamParallel: to "
        "DecompressStream); vs single: to DecompressStream, whose child writes on the "
        "restoring thread (brima -d writes behind it); output: ours against the source, "
        "byte for byte\n");
    brima::ParallelDecompressShape fifteen;
    fifteen.threads = 15;
    std::printf(
        "  goal: DecompressStreamParallel 4x with 8 threads and 6x with 15, or cat's "
        "time; at most 64 MiB at 15 threads (its allocations' bound: %.1f MiB)\n",
        static_cast<double>(brima::ParallelDecompressMemory(fifteen)) / MIB);
    // brima -d against what the page cache allows.
    const auto best_of = [&rows](const char* name, uint32_t threads) {
        for (const Row& row : rows)
            if (row.name == name && row.threads == threads && !row.failed) return row.best;
        return 0.0;
    };
    const double cat = best_of("cat", 1);
    if (cat > 0)
        std::printf(
            "  brima -d against cat's time: 8 threads %.2fx, 15 threads %.2fx (below 1: faster)\n",
            best_of("brima -d", 8) / cat, best_of("brima -d", 15) / cat);
    const std::vector<uint8_t> compressed = FileBytes(packed);
    PrintInMemory(compressed, FileBytes(source), 5);
    PrintMeetings(compressed);
    fs::remove(out, ec);
    for (const char* suffix : {".brm", ".cmp", ".gz", ".zst", ""}) fs::remove(source + suffix, ec);
}

}  // namespace bench
