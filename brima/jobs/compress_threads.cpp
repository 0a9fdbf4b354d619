// SPDX-License-Identifier: MIT
// PKCompressFile's and PKDecompressFile's thread count from the environment
// (compress_threads.h).
#include "brima/jobs/compress_threads.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

#include "brima/engine/brima_engine.h"

namespace brima {

uint32_t PkCompressThreads(int source_fd) {
    return PkDecompressThreads(source_fd);  // one rule for both
}

uint32_t PkDecompressThreads(int source_fd) {
    const char* text = std::getenv(THREADS_VARIABLE);
    if (text == nullptr || *text == '\0') return 1;
    uint32_t n = 0;
    const char* end = text + std::strlen(text);
    const auto [stop, error] = std::from_chars(text, end, n);
    if (error != std::errc() || stop != end || n > PARALLEL_MAX_THREADS) return 1;
    struct stat st {};
    if (fstat(source_fd, &st) != 0 || !WorthThreads(st)) return 1;
    return n;  // 0: CompressStreamParallel takes one per processor
}

}  // namespace brima
