// SPDX-License-Identifier: MIT
// The parallel decompressor allocates no more than ParallelDecompressMemory says for its shape,
// whatever the input. Every allocation through operator new in this program is counted (a
// header of its own ahead of each block), and the peak over a call is held against the bound;
// the read and write functions allocate nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "brima/engine/brima_engine.h"
#include "tests/engine/compress_harness.h"
#include "tests/engine/compress_inputs.h"
#include "tests/engine/stream_builder.h"

namespace {

std::atomic<int64_t> live_bytes{0};
std::atomic<int64_t> peak_bytes{0};
constexpr std::size_t HEADER = 16;  // keeps the block's alignment

void* Counted(std::size_t size) {
    auto* block = static_cast<unsigned char*>(std::malloc(size + HEADER));
    if (block == nullptr) throw std::bad_alloc();
    std::memcpy(block, &size, sizeof size);
    const int64_t now =
        live_bytes.fetch_add(static_cast<int64_t>(size)) + static_cast<int64_t>(size);
    int64_t peak = peak_bytes.load();
    while (now > peak && !peak_bytes.compare_exchange_weak(peak, now)) {}
    return block + HEADER;
}

void Uncounted(void* p) {
    if (p == nullptr) return;
    auto* block = static_cast<unsigned char*>(p) - HEADER;
    std::size_t size;
    std::memcpy(&size, block, sizeof size);
    live_bytes.fetch_sub(static_cast<int64_t>(size));
    std::free(block);
}

}  // namespace

void* operator new(std::size_t size) { return Counted(size); }
void* operator new[](std::size_t size) { return Counted(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Counted(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Counted(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept { Uncounted(p); }
void operator delete[](void* p) noexcept { Uncounted(p); }
void operator delete(void* p, std::size_t) noexcept { Uncounted(p); }
void operator delete[](void* p, std::size_t) noexcept { Uncounted(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Uncounted(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Uncounted(p); }

namespace brima::test {
namespace {

using Bytes = std::vector<uint8_t>;

struct Io {
    const Bytes* input;
    std::size_t pos = 0;
    uint64_t written = 0;
    uint32_t sum = 0;

    static uint32_t Read(uint8_t* buffer, uint32_t* size, void* param) {
        auto* io = static_cast<Io*>(param);
        const std::size_t n = std::min<std::size_t>(*size, io->input->size() - io->pos);
        std::memcpy(buffer, io->input->data() + io->pos, n);
        io->pos += n;
        return static_cast<uint32_t>(n);
    }
    static void Write(uint8_t* buffer, uint32_t* size, void* param) {
        auto* io = static_cast<Io*>(param);
        io->written += *size;
        for (uint32_t k = 0; k < *size; ++k) io->sum = io->sum * 31 + buffer[k];
    }
};

struct Measured {
    uint32_t result;
    uint64_t written;
    uint32_t sum;
    int64_t peak;  // bytes allocated at most during the call, beyond those held before it
};

Measured Measure(const Bytes& stream, const ParallelDecompressShape& shape,
                 ParallelDecompressStats* stats) {
    WorkPtr<DecompressWork> work(CreateDecompressWork());
    Io io{&stream};
    const int64_t before = live_bytes.load();
    peak_bytes.store(before);
    const uint32_t result =
        DecompressStreamParallelShaped(Io::Read, Io::Write, work.get(), &io, shape, nullptr, stats);
    return {result, io.written, io.sum, peak_bytes.load() - before};
}

void ExpectWithinBound(const Bytes& stream, const ParallelDecompressShape& shape,
                       const std::string& what) {
    SCOPED_TRACE(what + ": threads " + std::to_string(shape.threads) + " chunk " +
                 std::to_string(shape.chunk_bytes));
    ParallelDecompressStats stats;
    const Measured m = Measure(stream, shape, &stats);
    ASSERT_TRUE(stats.parallel);
    EXPECT_LE(m.peak, static_cast<int64_t>(ParallelDecompressMemory(shape)))
        << "own tokens " << stats.own_tokens << ", taken " << stats.taken << " of " << stats.chunks
        << " chunks";
    // And the bytes are one thread's.
    Io one{&stream};
    WorkPtr<DecompressWork> work(CreateDecompressWork());
    EXPECT_EQ(m.result, DecompressStream(Io::Read, Io::Write, work.get(), &one));
    EXPECT_EQ(m.written, one.written);
    EXPECT_EQ(m.sum, one.sum);
}

// Literal zero bytes in binary mode are 9 zero bits each, read as the same literals from any
// bit: a chunk's decoding meets the true one only where its first bit is in step with it, one
// chunk in nine. The caller's thread decodes the others itself, megabytes in a row.
TEST(ParallelRestoreMemory, OutputDecodedOnTheCallersThreadStaysWithinTheBound) {
    StreamBuilder sb(MODE_BINARY, 6);
    for (uint32_t k = 0; k < (5u << 20); ++k) sb.Literal(0);
    const Bytes stream = sb.End().Bytes();
    for (uint32_t threads : {3u, 8u})
        for (uint32_t chunk : {65536u, 1u << 20})
            ExpectWithinBound(stream, {threads, chunk}, "zero literals");
}

// Chunks that are taken whole: the common case.
TEST(ParallelRestoreMemory, CompressedTextStaysWithinTheBound) {
    const CompressRun run =
        RunCompressor(CompressStream, MakeInput(InputShape::Text, 3000000, 4), MODE_TEXT, 4096);
    ASSERT_EQ(run.result, RESULT_OK);
    for (uint32_t threads : {3u, 8u})
        for (uint32_t chunk : {16384u, 262144u})
            ExpectWithinBound(run.stream, {threads, chunk}, "text");
}

}  // namespace
}  // namespace brima::test
