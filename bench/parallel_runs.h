// SPDX-License-Identifier: MIT
// One large file on many cores: the engine's parallel compressor beside CompressStream, pigz
// and zstd -T, each compressing the same file to a file as a child process, so wall time and
// peak resident size are measured alike for all of them. Our streams are checked to be
// byte-identical to CompressStream's for every thread count. The same for restoring: the
// parallel decompressor beside DecompressStream, pigz -d, zstd -d and cat, our output checked
// against the source.
#pragma once

#include "bench/bench_options.h"
#include "bench/corpus.h"

namespace bench {

// Compresses the text corpus, repeated to the end-to-end size, with 1 to 15 threads.
void RunParallelFigures(const Corpus& text, const BenchOptions& options);
// Restores it, compressed, with DecompressStream and with 2 to 15 threads, beside pigz -d,
// zstd -d -T and cat.
void RunParallelRestoreFigures(const Corpus& text, const BenchOptions& options);

// The same rows on a run of zeros of options.run_bytes (a sparse file): the run-length figures.
void RunRunLengthFigures(const BenchOptions& options);

// The child that compresses one file: true when argv asks for it, which main must check first.
bool IsParallelChildCall(int argc, char** argv);
int ParallelChildMain(int argc, char** argv);

}  // namespace bench
