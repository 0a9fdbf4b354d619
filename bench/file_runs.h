// SPDX-License-Identifier: MIT
// The runs through the interpreter, as a REXX user sees them: PKCompressFile and
// PKDecompressFile called by `regina` on files, beside gzip on the same file, and the peak
// resident size of the interpreter process for files from 1 MiB to 1 GiB. The file content is
// the text corpus repeated; every restored file is compared with its source byte by byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "bench/bench_options.h"
#include "bench/corpus.h"

namespace bench {

// Writes `bytes` repeated to exactly `size` bytes; false when the file cannot be written.
bool WriteRepeated(const std::string& path, std::span<const uint8_t> bytes, std::size_t size);
// Whether the two files exist and hold the same bytes.
bool FilesIdentical(const std::string& a, const std::string& b);

// Wall time and MB/s of compressing and restoring one file, ours and gzip's, interleaved.
void RunEndToEnd(const Corpus& text, const BenchOptions& options);

// Peak resident size of compressing and restoring files of each size in the options.
void RunMemoryFigures(const Corpus& text, const BenchOptions& options);

}  // namespace bench
