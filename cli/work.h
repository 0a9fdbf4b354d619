// SPDX-License-Identifier: MIT
// The work on one FILE of the command line, as the options ask: compress it, restore it,
// test it, list it or print its CRC. Each returns the file's Report and touches nothing that
// another file's work uses, so several files can be worked on at once.
#pragma once

#include <cstdint>
#include <string>

#include "cli/options.h"
#include "cli/report.h"

namespace brima::cli {

struct Input;

// The column titles that -l prints once, above the first file's line.
std::string ListingTitles();

// Per action, in compress.cpp and restore.cpp; `progress_allowed` is the run's part of the
// progress decision (progress.h).
Report CompressFile(const Options& o, const std::string& file, bool progress_allowed);
Report CrcOfFile(const Options& o, const std::string& file);
Report RestoreFile(const Options& o, const std::string& file, bool progress_allowed);

// Threads for one file's compression or restoring: with several files -T counts files at
// once (each on one thread); with one, -T N gives N threads, and without -T a regular file of
// 4 MiB or more gets one per core (0). A pipe keeps one.
uint32_t ThreadsForFile(const Options& o, const Input& in);

}  // namespace brima::cli
