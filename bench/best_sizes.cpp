// SPDX-License-Identifier: MIT
// brima_best_sizes: how much smaller CompressStreamBest's streams are than CompressStream's,
// and how they stand beside gzip -6/-9, libdeflate -12 and zstd -19, on the corpora of the
// main benchmark, with the time each takes.
//
// Every brima stream is restored through DecompressStream and compared with its input. Our
// rows and the in-memory peers are timed over memory (best of --reps runs); gzip is the real
// program, run on a scratch file of the corpus with its output to a file, timed from outside
// as the main benchmark's file runs are. Sizes of the in-memory deflate rows are raw streams
// (no gzip header), the gzip rows the whole .gz file.
//
// usage: brima_best_sizes [--mib N] [--reps N] [--corpus text|exe|random|all]
#include <libdeflate.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/child_process.h"
#include "bench/corpus.h"
#include "bench/memory_callbacks.h"
#include "bench/peer_codecs.h"
#include "brima/engine/brima_engine.h"

namespace {

namespace fs = std::filesystem;

// Builds the selected corpora one at a time and prints a table of sizes and times for each.
// ParseOptions fills Options, main passes each corpus to RunCorpus, and that gathers one Row per
// compressor: the in-memory ones are timed through Time, gzip through a child process. Our own
// rows also restore their last stream, so a broken stream shows in the check column instead of
// passing as a good size. RunChild starts this same program again as its launcher, which is why
// main handles that call before it parses options.
struct Options {
    std::size_t mib = 32;
    int reps = 2;
    std::string corpus = "all";
};

struct Row {
    std::string name;
    std::size_t size = 0;
    double seconds = 0;
    // A gzip row clears this when the program fails to start or exits with a non-zero code; the
    // other peers leave it true.
    bool restored = true;  // round trip checked where the row is ours
};

// Returns the fastest run, since other load on the machine can only add time. The first run sets
// the starting value, so runs of 1.3, 1.1 and 1.2 seconds give 1.1. With no repetitions the result
// would be 0, which ParseOptions rules out by requiring reps above 0.
double Time(int reps, const std::function<void()>& run) {
    double best = 0;
    for (int i = 0; i < reps; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        run();
        const double s =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (i == 0 || s < best) best = s;
    }
    return best;
}

// Takes the stream's length separately because the vector holding it may be longer than the
// stream.
bool Restores(const std::vector<uint8_t>& stream, std::size_t size,
              const std::vector<uint8_t>& input) {
    brima::WorkPtr<brima::DecompressWork> work(brima::CreateDecompressWork());
    // The extra byte keeps the buffer from being empty when the input is.
    std::vector<uint8_t> out(input.size() + 1);
    bench::MemoryStreams s;
    s.input = std::span<const uint8_t>(stream.data(), size);
    s.output = &out;
    const uint32_t rc =
        brima::DecompressStream(bench::ReadFromMemory, bench::WriteToMemory, work.get(), &s);
    // The length is compared before the bytes, so a short restoration fails without memcmp looking
    // at bytes that were never written.
    return rc == brima::RESULT_OK && s.output_size == input.size() &&
           std::memcmp(out.data(), input.data(), input.size()) == 0;
}

// Times one of our compressors over memory (its work area reused across the repetitions) and
// checks that its stream restores: the size, seconds and check of its row.
template <typename Work, typename Compress>
Row TimeOurCompressor(const std::vector<uint8_t>& input, int reps, Work* work, Compress compress) {
    // Half the input plus 4096 bytes to begin with: 16 MiB and 4 KiB for a 32 MiB corpus. It lives
    // outside the timed function so that the repetitions share one buffer and the best of them
    // need not include its allocation.
    std::vector<uint8_t> out(input.size() / 2 + 4096);
    bench::MemoryStreams s;
    Row r;
    r.seconds = Time(reps, [&] {
        // Each repetition starts from fresh stream state, so the output_size read after the loop
        // belongs to the last run alone.
        s = {};
        s.input = input;
        s.output = &out;
        compress(bench::ReadFromMemory, bench::WriteToMemory, work, &s);
    });
    r.size = s.output_size;
    // Runs after the timing, so restoring costs the row nothing.
    r.restored = Restores(out, r.size, input);
    return r;
}

// Creates the work area before the clock starts. The mode and dictionary size reach the engine by
// address, and the lambda refers to this function's own parameters, which outlive the timed calls.
Row DefaultRow(const std::vector<uint8_t>& input, uint32_t mode, uint32_t dict, int reps) {
    brima::WorkPtr<brima::CompressWork> work(brima::CreateCompressWork());
    Row r = TimeOurCompressor(
        input, reps, work.get(),
        [&](brima::ReadFunc read, brima::WriteFunc write, brima::CompressWork* w, void* user) {
            brima::CompressStream(read, write, w, user, &mode, &dict);
        });
    r.name = std::string("brima CompressStream ") +
             (mode == brima::MODE_TEXT ? "text " : "binary ") + std::to_string(dict);
    return r;
}

// Like DefaultRow, but mode and dict may be the AUTO values, in which case the compressor picks
// them. The row's name records both the request and the choice, for example "auto auto (chose text
// 4096)".
Row BestRow(const std::vector<uint8_t>& input, uint32_t mode, uint32_t dict, int reps) {
    brima::WorkPtr<brima::CompressBestWork> work(brima::CreateCompressBestWork());
    Row r = TimeOurCompressor(
        input, reps, work.get(),
        [&](brima::ReadFunc read, brima::WriteFunc write, brima::CompressBestWork* w, void* user) {
            brima::CompressStreamBest(read, write, w, user, &mode, &dict);
        });
    const std::string m = mode == brima::BEST_MODE_AUTO ? "auto"
                          : mode == brima::MODE_TEXT    ? "text"
                                                        : "binary";
    const std::string d = dict == brima::BEST_DICT_AUTO ? "auto" : std::to_string(dict);
    uint32_t chosen_mode = 0, chosen_dict = 0;
    // The choice is read from the work area, so this has to come after the compression and before
    // work is released.
    brima::CompressBestChoice(work.get(), &chosen_mode, &chosen_dict);
    r.name = "brima CompressStreamBest " + m + " " + d + " (chose " +
             (chosen_mode == brima::MODE_TEXT ? "text " : "binary ") + std::to_string(chosen_dict) +
             ")";
    return r;
}

Row LibdeflateRow(const std::vector<uint8_t>& input, int level, int reps) {
    libdeflate_compressor* c = libdeflate_alloc_compressor(level);
    // The bound is the largest output libdeflate can produce for this size, so the compressor
    // cannot run out of room, which it would report as a size of 0.
    std::vector<uint8_t> out(libdeflate_deflate_compress_bound(c, input.size()));
    Row r;
    r.seconds = Time(reps, [&] {
        r.size = libdeflate_deflate_compress(c, input.data(), input.size(), out.data(), out.size());
    });
    libdeflate_free_compressor(c);
    r.name = "libdeflate -" + std::to_string(level) + " (raw)";
    return r;
}

// The callable returns the compressed size; each repetition stores it again, so the row keeps the
// last one.
Row PeerRow(const std::string& name, int reps, const std::function<std::size_t()>& run) {
    Row r;
    r.name = name;
    r.seconds = Time(reps, [&] { r.size = run(); });
    return r;
}

// The time covers the whole life of the process, including its start and the reading and writing
// of both files, which the in-memory rows do not pay for. The first failing run ends the row with
// size 0 and marks it as failed.
Row GzipRow(const std::string& flag, const std::string& source, const std::string& dest, int reps) {
    Row r;
    r.name = "gzip " + flag + " (program, file to file)";
    for (int i = 0; i < reps; ++i) {
        bench::ChildCommand c;
        c.argv = {BEST_GZIP, flag, "-c"};
        c.stdin_path = source;
        c.stdout_path = dest;
        const bench::ChildRun run = bench::RunChild(c);
        if (!run.started || run.exit_code != 0) {
            r.restored = false;
            return r;
        }
        if (i == 0 || run.wall_seconds < r.seconds) r.seconds = run.wall_seconds;
    }
    // The destination is truncated by each run, so its size is that of the last output and not a
    // sum.
    std::error_code ec;
    r.size = static_cast<std::size_t>(fs::file_size(dest, ec));
    return r;
}

void RunCorpus(const bench::Corpus& corpus, const Options& o) {
    const auto& in = corpus.bytes;
    std::printf("\n%s: %s\n", corpus.name.c_str(), corpus.make_up.c_str());
    fs::create_directories(BEST_SCRATCH_DIR);
    const std::string source = std::string(BEST_SCRATCH_DIR) + "/" + corpus.name;
    const std::string dest = source + ".gz";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before gzip opens it.
    std::ofstream(source, std::ios::binary)
        .write(reinterpret_cast<const char*>(in.data()), static_cast<std::streamsize>(in.size()));

    // The order matters: rows 0 and 1 are the two defaults and row 6 is gzip -9, and the code
    // below picks them by index. A row inserted before them shifts those indices.
    std::vector<Row> rows;
    rows.push_back(DefaultRow(in, brima::MODE_TEXT, 4096, o.reps));
    rows.push_back(DefaultRow(in, brima::MODE_BINARY, 4096, o.reps));
    rows.push_back(BestRow(in, brima::BEST_MODE_AUTO, brima::BEST_DICT_AUTO, o.reps));
    rows.push_back(BestRow(in, brima::MODE_TEXT, 4096, o.reps));
    rows.push_back(BestRow(in, brima::MODE_BINARY, 4096, o.reps));
    rows.push_back(GzipRow("-6", source, dest, o.reps));
    rows.push_back(GzipRow("-9", source, dest, o.reps));
    std::vector<uint8_t> buffer;
    rows.push_back(PeerRow("zlib deflate -9 (raw, in memory)", o.reps,
                           [&] { return bench::DeflateRaw(in, 9, &buffer); }));
    rows.push_back(LibdeflateRow(in, 12, o.reps));
    rows.push_back(PeerRow("zstd -19 (in memory)", o.reps,
                           [&] { return bench::ZstdCompress(in, 19, &buffer); }));
    fs::remove(source);
    fs::remove(dest);

    const double gzip9 = rows[6].seconds;
    // The baseline is the better of the text and binary defaults. Against a baseline of 10,000,000
    // bytes, a row of 9,500,000 shows as -5.00%.
    const std::size_t best_default = std::min(rows[0].size, rows[1].size);
    std::printf("%-58s %11s %7s %9s %8s %8s %s\n", "compressor", "bytes", "size", "vs dflt",
                "seconds", "x gz -9", "check");
    for (const Row& r : rows) {
        // rfind with position 0 tests only the start of the name, so the names built in DefaultRow
        // and BestRow must keep beginning with "brima" to have their restore check printed.
        const bool ours = r.name.rfind("brima", 0) == 0;
        const double vs =
            100.0 * (static_cast<double>(r.size) / static_cast<double>(best_default) - 1);
        std::printf(
            "%-58s %11zu %6.2f%% %+8.2f%% %8.2f %8.2f %s\n", r.name.c_str(), r.size,
            100.0 * static_cast<double>(r.size) / static_cast<double>(in.size()), vs, r.seconds,
            r.seconds / gzip9,
            ours ? (r.restored ? "restored" : "NOT RESTORED") : (r.restored ? "" : "failed"));
    }
    std::printf(
        "vs dflt: size against the smaller of the two CompressStream rows (4096);\n"
        "x gz -9: time over the gzip -9 program's on the same file\n");
}

bool ParseOptions(int argc, char** argv, Options* o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--mib" && i + 1 < argc)
            o->mib = std::strtoul(argv[++i], nullptr, 10);
        else if (a == "--reps" && i + 1 < argc)
            o->reps = std::atoi(argv[++i]);
        else if (a == "--corpus" && i + 1 < argc)
            o->corpus = argv[++i];
        else {
            std::fprintf(stderr,
                         "usage: brima_best_sizes [--mib N] [--reps N] "
                         "[--corpus text|exe|random|all]\n");
            return false;
        }
    }
    // Numbers that do not parse come out as 0 and are refused here.
    return o->mib > 0 && o->reps > 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (bench::IsMeasureChildCall(argc, argv)) return bench::MeasureChildMain(argc, argv);
    Options o;
    if (!ParseOptions(argc, argv, &o)) return 2;
    const std::size_t size = o.mib << 20;
    std::printf("brima_best_sizes: %zu MiB per corpus, best of %d runs; %s\n", o.mib, o.reps,
                bench::PeerVersions().c_str());
    if (o.corpus == "all" || o.corpus == "text") RunCorpus(bench::MakeTextCorpus(size), o);
    if (o.corpus == "all" || o.corpus == "exe") RunCorpus(bench::MakeExecutableCorpus(size), o);
    if (o.corpus == "all" || o.corpus == "random") RunCorpus(bench::MakeRandomCorpus(size), o);
    return 0;
}
