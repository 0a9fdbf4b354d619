// SPDX-License-Identifier: MIT
// How many threads one file's compression or restoring runs on, for PKCompressFile,
// PKDecompressFile and the `brima` command.
//
// Both write the single thread's stream whatever the count (CompressStreamParallel), so the
// count is a matter of speed and memory only: a few MiB on one thread, about 2 MiB more per
// thread. Below PARALLEL_SOURCE_MIN, or for a source that is not a regular file (its size
// unknown), the threads would cost more than they give, and one is used.
//
// PKCompressFile keeps to one thread unless the environment says otherwise: BRIMA_THREADS set
// to a number N from 1 to PARALLEL_MAX_THREADS gives a large source N threads, 0 one per
// processor. A REXX program may run many calls at once (macros on threads of their own), so
// taking every processor is the caller's choice, not a default. The command takes -T instead
// and uses every processor by default.
#pragma once

#include <cstdint>
#include <sys/stat.h>

namespace brima {

inline constexpr off_t PARALLEL_SOURCE_MIN = off_t{4} << 20;
inline constexpr const char* THREADS_VARIABLE = "BRIMA_THREADS";

// Whether a source of this status is worth compressing on several threads.
inline bool WorthThreads(const struct stat& source) {
    return S_ISREG(source.st_mode) && source.st_size >= PARALLEL_SOURCE_MIN;
}

// The thread count for PKCompressFile's source (a descriptor; fstat decides): 1, or, for a
// source worth threads, what BRIMA_THREADS names (0: one per processor). A value that is no
// number in range is ignored.
uint32_t PkCompressThreads(int source_fd);

// The same for PKDecompressFile's compressed source, restored on that many threads by
// DecompressStreamParallel (the same bytes and results as on one).
uint32_t PkDecompressThreads(int source_fd);

}  // namespace brima
