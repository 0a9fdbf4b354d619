// SPDX-License-Identifier: MIT
// file_path_ratio: how much of the engine's in-memory speed the file path keeps.
//
//     file_path_ratio [--rounds N] [--mode text|binary] [--scratch DIR] [--restore-only] FILE...
//
// For every FILE it times, in rounds, four runs one after the other: CompressStream over the
// file's bytes held in memory, CompressFileJob from the file into a scratch file (the job that
// PKCompressFile and `brima` run, CRC header on), DecompressStream over the compressed bytes in
// memory, and DecompressFileJob from the compressed file back into a scratch file. Each round
// gives one ratio file job / in memory for each direction (--restore-only: restores only); the
// median of those per-round ratios is the figure, so a busy moment of a shared machine falls on
// both sides of a ratio.
//
// The in-memory side reads and writes with plain memcpy into buffers sized once, and takes no
// CRC; the file side pays for everything a caller pays for (the reads, the CRC, the writes into
// the page cache, the job's work-area allocation). Every scratch file is removed after its run,
// so the page cache never writes back a previous round's output in the middle of a run. The
// restored file is compared with the original once per FILE.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "brima/engine/brima_engine.h"
#include "brima/jobs/file_jobs.h"
#include "fileio/file.h"
#include "fileio/open.h"

namespace {

struct Memory {
    const std::vector<uint8_t>* input;
    std::size_t input_pos;
    std::vector<uint8_t>* output;  // sized beforehand; never grows during a timed run
    std::size_t output_size;
};

uint32_t ReadMemory(uint8_t* buffer, uint32_t* size, void* param) {
    auto* m = static_cast<Memory*>(param);
    const std::size_t n = std::min<std::size_t>(*size, m->input->size() - m->input_pos);
    std::memcpy(buffer, m->input->data() + m->input_pos, n);
    m->input_pos += n;
    return static_cast<uint32_t>(n);
}

void WriteMemory(uint8_t* buffer, uint32_t* size, void* param) {
    auto* m = static_cast<Memory*>(param);
    if (m->output_size + *size > m->output->size()) m->output->resize(m->output_size + *size);
    std::memcpy(m->output->data() + m->output_size, buffer, *size);
    m->output_size += *size;
}

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::vector<uint8_t> ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

bool WriteWhole(const std::string& path, const uint8_t* bytes, std::size_t n) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(n));
    return static_cast<bool>(out);
}

// In memory; the output is left in *output (output_size bytes). Returns seconds.
double CompressInMemory(const std::vector<uint8_t>& input, uint32_t mode,
                        std::vector<uint8_t>* output, std::size_t* output_size) {
    brima::WorkPtr<brima::CompressWork> work(brima::CreateCompressWork());
    Memory m{&input, 0, output, 0};
    const uint32_t dict = 4096;
    const double t0 = Now();
    brima::CompressStream(ReadMemory, WriteMemory, work.get(), &m, &mode, &dict);
    const double t = Now() - t0;
    *output_size = m.output_size;
    return t;
}

double DecompressInMemory(const std::vector<uint8_t>& stream, std::vector<uint8_t>* output,
                          std::size_t* output_size) {
    brima::WorkPtr<brima::DecompressWork> work(brima::CreateDecompressWork());
    Memory m{&stream, 0, output, 0};
    const double t0 = Now();
    const uint32_t code = brima::DecompressStream(ReadMemory, WriteMemory, work.get(), &m);
    const double t = Now() - t0;
    if (code != brima::RESULT_OK) std::fprintf(stderr, "in-memory restore answered %u\n", code);
    *output_size = m.output_size;
    return t;
}

// Through the files, as PKCompressFile runs it (open, job, close). Negative on failure.
double CompressThroughFiles(const std::string& source, const std::string& destination,
                            uint32_t mode) {
    const double t0 = Now();
    fileio::File in, out;
    if (fileio::OpenSource(source, &in) != 0) return -1;
    brima::CompressJobOutcome o =
        brima::CompressFileJob(in.stream, {destination, &out}, {true, mode, 4096});
    in.Close();
    brima::FoldDestinationClose(&o.result, &o.error, out.Close());
    const double t = Now() - t0;
    return o.result == brima::FileResult::Ok ? t : -1;
}

double DecompressThroughFiles(const std::string& source, const std::string& destination) {
    const double t0 = Now();
    fileio::File in, out;
    if (fileio::OpenSource(source, &in) != 0) return -1;
    brima::DecompressJobOutcome o = brima::DecompressFileJob(in.stream, {destination, &out}, true);
    in.Close();
    brima::FoldDestinationClose(&o.result, &o.error, out.Close());
    const double t = Now() - t0;
    return o.result == brima::FileResult::Ok ? t : -1;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n == 0 ? 0 : (n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2);
}

double LoadAverage() {
    double load = 0;
    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1) load = 0;
        std::fclose(f);
    }
    return load;
}

int RunFile(const std::string& path, int rounds, uint32_t mode, const std::string& scratch,
            bool restore_only) {
    const std::vector<uint8_t> input = ReadWhole(path);
    if (input.empty()) {
        std::fprintf(stderr, "%s: empty or unreadable\n", path.c_str());
        return 1;
    }
    const double mb = static_cast<double>(input.size()) / 1e6;
    const std::string packed = scratch + "/fpr.cmp", restored = scratch + "/fpr.out";

    // The compressed file the restores read, written once and kept.
    std::vector<uint8_t> stream(input.size() / 2 + 4096);
    std::size_t stream_size = 0;
    CompressInMemory(input, mode, &stream, &stream_size);
    if (CompressThroughFiles(path, packed, mode) < 0) return 1;
    const std::vector<uint8_t> packed_bytes = ReadWhole(packed);
    const bool same_stream = packed_bytes.size() == stream_size + 12 &&
                             std::memcmp(packed_bytes.data() + 12, stream.data(), stream_size) == 0;
    const std::string packed_copy = scratch + "/fpr.keep.cmp";
    WriteWhole(packed_copy, packed_bytes.data(), packed_bytes.size());
    std::remove(packed.c_str());
    if (DecompressThroughFiles(packed_copy, restored) < 0) return 1;
    const bool round_trip = ReadWhole(restored) == input;
    std::remove(restored.c_str());
    std::vector<uint8_t> stream_only(stream.begin(),
                                     stream.begin() + static_cast<long>(stream_size));
    std::vector<uint8_t> out(input.size() + 4096);

    std::vector<double> c_ratio, d_ratio, c_mem, c_file, d_mem, d_file;
    const double load_before = LoadAverage();
    for (int r = 0; r < rounds; ++r) {
        std::size_t n = 0;
        std::vector<uint8_t> scratch_stream(stream.size());
        const double cm = restore_only ? 1 : CompressInMemory(input, mode, &scratch_stream, &n);
        const double cf = restore_only ? 1 : CompressThroughFiles(path, packed, mode);
        std::remove(packed.c_str());
        const double dm = DecompressInMemory(stream_only, &out, &n);
        const double df = DecompressThroughFiles(packed_copy, restored);
        std::remove(restored.c_str());
        if (cf < 0 || df < 0) return 1;
        c_mem.push_back(mb / cm), c_file.push_back(mb / cf), c_ratio.push_back(cm / cf);
        d_mem.push_back(mb / dm), d_file.push_back(mb / df), d_ratio.push_back(dm / df);
    }
    std::remove(packed_copy.c_str());
    std::printf(
        "%s: %.1f MB, %s mode, %d rounds, load average %.1f -> %.1f; "
        "stream as in memory: %s, round trip: %s\n",
        path.c_str(), mb, mode == brima::MODE_TEXT ? "text" : "binary", rounds, load_before,
        LoadAverage(), same_stream ? "yes" : "NO", round_trip ? "yes" : "NO");
    std::printf("  %-10s %12s %12s %14s %8s %8s\n", "", "memory MB/s", "files MB/s", "median ratio",
                "min", "max");
    auto row = [](const char* what, const std::vector<double>& m, const std::vector<double>& f,
                  const std::vector<double>& ratio) {
        std::printf("  %-10s %12.1f %12.1f %13.1f%% %7.1f%% %7.1f%%\n", what, Median(m), Median(f),
                    100 * Median(ratio), 100 * *std::min_element(ratio.begin(), ratio.end()),
                    100 * *std::max_element(ratio.begin(), ratio.end()));
    };
    if (!restore_only) row("compress", c_mem, c_file, c_ratio);
    row("restore", d_mem, d_file, d_ratio);
    return same_stream && round_trip ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 7;
    uint32_t mode = brima::MODE_TEXT;
    std::string scratch = "/tmp";
    bool restore_only = false;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--rounds" && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (a == "--mode" && i + 1 < argc)
            mode = std::string(argv[++i]) == "binary" ? brima::MODE_BINARY : brima::MODE_TEXT;
        else if (a == "--scratch" && i + 1 < argc)
            scratch = argv[++i];
        else if (a == "--restore-only")
            restore_only = true;
        else
            files.push_back(a);
    }
    if (files.empty()) {
        std::fprintf(stderr,
                     "usage: file_path_ratio [--rounds N] [--mode text|binary] [--scratch DIR] "
                     "[--restore-only] FILE...\n");
        return 2;
    }
    int status = 0;
    for (const auto& f : files) status |= RunFile(f, rounds, mode, scratch, restore_only);
    return status;
}
