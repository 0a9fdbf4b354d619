// SPDX-License-Identifier: MIT
// brima_bench: in one run, on the same data, our engine and CRC beside libdeflate, zlib, LZ4
// and zstd in memory (one table, ratios to libdeflate), then PKCompressFile/PKDecompressFile
// through the interpreter beside gzip, then the interpreter's peak memory as the file grows. `make
// bench` runs it in full; BENCH_QUICK=1 (--quick) shrinks the file runs. Figures only: nothing here
// passes or fails.
#include <cstdio>
#include <vector>

#include "bench/bench_options.h"
#include "bench/brima_codec.h"
#include "bench/child_process.h"
#include "bench/corpus.h"
#include "bench/file_runs.h"
#include "bench/in_memory_rows.h"
#include "bench/machine_info.h"
#include "bench/parallel_runs.h"
#include "bench/result_table.h"

int main(int argc, char** argv) {
    if (bench::IsMeasureChildCall(argc, argv)) return bench::MeasureChildMain(argc, argv);
    if (bench::IsParallelChildCall(argc, argv)) return bench::ParallelChildMain(argc, argv);
    bench::BenchOptions options;
    if (!bench::ParseBenchOptions(argc, argv, &options)) return 2;

    std::printf("brima_bench%s\n", options.quick ? " --quick" : "");
    bench::PrintMachineInfo();
    std::fprintf(stderr, "building the corpora...\n");
    const bench::Corpus text = bench::MakeTextCorpus(options.corpus_bytes);
    if (options.parallel_only) {
        bench::RunParallelFigures(text, options);
        bench::RunParallelRestoreFigures(text, options);
        bench::RunRunLengthFigures(options);
        return 0;
    }
    // The corpora in table order, each with the name --corpus selects it by.
    std::vector<bench::Corpus> corpora;
    const auto add = [&](const char* name, auto make) {
        if (options.Wants(name)) corpora.push_back(make());
    };
    if (options.Wants("text")) corpora.push_back(text);
    add("binary", [&] { return bench::MakeExecutableCorpus(options.corpus_bytes); });
    add("random", [&] { return bench::MakeRandomCorpus(options.corpus_bytes); });
    add("acgt", [&] { return bench::MakeAcgtCorpus(options.acgt_bytes); });
    add("pieces",
        [&] { return bench::MakePieces(text, "pieces", options.pieces_bytes, 4096, 65536); });
    add("4k", [&] {
        return bench::MakePieces(text, "4 KiB", options.four_kib_pieces_bytes, 4096, 4096);
    });
    add("1b", [&] { return bench::MakePieces(text, "1 B", options.one_byte_pieces, 1, 1); });
    std::printf("\ncorpora:\n");
    for (const auto& c : corpora) std::printf("  %-7s %s\n", c.name.c_str(), c.make_up.c_str());
    std::printf("\n");
    std::fflush(stdout);

    bench::BrimaWorkAreas work;
    std::vector<bench::Row> rows;
    for (const auto& c : corpora) {
        if (c.bytes.empty()) continue;
        auto corpus_rows = bench::MeasureCorpus(c, options, &work);
        rows.insert(rows.end(), corpus_rows.begin(), corpus_rows.end());
    }
    bench::AddReferenceRatios(&rows);
    bench::PrintInMemoryTable(rows);
    bench::PrintSpeedTargets(rows);
    bench::PrintLevelTable(rows);
    std::fflush(stdout);

    if (options.file_runs) {
        bench::RunEndToEnd(text, options);
        std::fflush(stdout);
        bench::RunMemoryFigures(text, options);
        std::fflush(stdout);
        bench::RunParallelFigures(text, options);
        std::fflush(stdout);
        bench::RunParallelRestoreFigures(text, options);
        std::fflush(stdout);
        bench::RunRunLengthFigures(options);
    }
    return 0;
}
