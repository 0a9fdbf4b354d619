// SPDX-License-Identifier: MIT
// Fuzz target: the parallel decompressor on 3 to 6 threads against DecompressStream.
//
// Input: two control bytes, then the rest. Control byte 0: the chunk size, 1 to 64 bytes (its
// low 6 bits), so that short inputs cross many chunk starts; bit 7 set: the rest is data,
// compressed here (bit 6 the mode) into the stream that is restored, else the rest is the
// stream itself, as damaged or as garbage as the fuzzer makes it. Control byte 1: the thread
// count (low 2 bits, plus 3); its high 4 bits cut that many bytes off a compressed stream's
// end, and bit 2 flips a bit in its middle. Bit 3 set: chunks of 128 times as many bytes, and
// data is read as runs (each byte one, see Runs), so that a chunk's output passes its survey's
// window and its restore's buffer, which short data and short chunks never do.
//
// Checked: the same result, the same bytes in the same writes (size words in order) and the
// same end of the stream (DecompressStreamCounted's count) as DecompressStream; no read after
// one that returned 0.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "brima/engine/brima_engine.h"
#include "fuzz/fuzz_check.h"
#include "tests/common/guarded_buffer.h"

using namespace brima;
using brima::test::GuardedBuffer;
using brima::test::GuardedTail;

namespace {

// The work areas, mapped once and kept across runs, each ending at a protected page.
std::unique_ptr<GuardedBuffer> compress_area;
std::unique_ptr<GuardedBuffer> decompress_area;

struct Io {
    const std::vector<uint8_t>* input;
    std::size_t pos = 0;
    bool ended = false;  // a read returned 0
    std::vector<uint32_t> write_sizes;
    std::vector<uint8_t> output;
};

uint32_t Read(uint8_t* buffer, uint32_t* size, void* user_param) {
    auto* io = static_cast<Io*>(user_param);
    FUZZ_CHECK(*size == DECOMPRESS_INPUT_BLOCK && !io->ended);
    const std::size_t n = std::min<std::size_t>(*size, io->input->size() - io->pos);
    if (n > 0) std::memcpy(buffer, io->input->data() + io->pos, n);
    io->pos += n;
    if (n == 0) io->ended = true;
    return static_cast<uint32_t>(n);
}

void Write(uint8_t* buffer, uint32_t* size, void* user_param) {
    auto* io = static_cast<Io*>(user_param);
    io->write_sizes.push_back(*size);
    io->output.insert(io->output.end(), buffer, buffer + *size);
}

struct Collect {
    const uint8_t* data;
    std::size_t size;
    std::size_t pos = 0;
    std::vector<uint8_t> stream;
};

uint32_t ReadData(uint8_t* buffer, uint32_t* size, void* user_param) {
    auto* c = static_cast<Collect*>(user_param);
    const std::size_t n = std::min<std::size_t>(*size, c->size - c->pos);
    if (n > 0) std::memcpy(buffer, c->data + c->pos, n);
    c->pos += n;
    return static_cast<uint32_t>(n);
}

void WriteStream(uint8_t* buffer, uint32_t* size, void* user_param) {
    auto* c = static_cast<Collect*>(user_param);
    c->stream.insert(c->stream.end(), buffer, buffer + *size);
}

// Each byte a run: of byte b >> 4 (16 values, so that runs also copy from one another), 1 to
// 601 bytes long by its low 4 bits; at most LONGEST_RUNS bytes in all.
constexpr std::size_t LONGEST_RUNS = 3u << 20;
std::vector<uint8_t> Runs(const uint8_t* data, std::size_t size) {
    std::vector<uint8_t> out;
    for (std::size_t k = 0; k < size && out.size() < LONGEST_RUNS; ++k)
        out.insert(out.end(), 1 + (data[k] & 0x0F) * 40u, static_cast<uint8_t>(data[k] >> 4));
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const uint8_t control = data[0];
    const uint8_t shape_byte = data[1];
    data += 2;
    size -= 2;

    const bool long_output = (shape_byte & 8) != 0;
    std::vector<uint8_t> stream;
    if (control & 0x80) {
        const std::vector<uint8_t> runs = long_output ? Runs(data, size) : std::vector<uint8_t>();
        Collect c{long_output ? runs.data() : data, long_output ? runs.size() : size, 0, {}};
        auto* work =
            reinterpret_cast<CompressWork*>(GuardedTail(compress_area, CompressWorkSize()));
        const uint32_t mode = (control & 0x40) ? MODE_TEXT : MODE_BINARY;
        const uint32_t dict = 4096;
        FUZZ_CHECK(CompressStream(ReadData, WriteStream, work, &c, &mode, &dict) == RESULT_OK);
        stream = std::move(c.stream);
        const std::size_t cut = std::min<std::size_t>(shape_byte >> 4, stream.size());
        stream.resize(stream.size() - cut);
        if ((shape_byte & 4) && stream.size() > 4) stream[2 + (stream.size() - 2) / 2] ^= 0x08;
    } else {
        stream.assign(data, data + size);
    }

    auto* work =
        reinterpret_cast<DecompressWork*>(GuardedTail(decompress_area, DecompressWorkSize()));
    Io one{&stream, 0, false, {}, {}};
    uint64_t one_end = 0;
    const uint32_t expected = DecompressStreamCounted(Read, Write, work, &one, &one_end);

    ParallelDecompressShape shape;
    shape.threads = 3 + (shape_byte & 3);
    shape.chunk_bytes = (1 + (control & 0x3F)) * (long_output ? 128 : 1);
    Io many{&stream, 0, false, {}, {}};
    uint64_t many_end = 0;
    const uint32_t got =
        DecompressStreamParallelShaped(Read, Write, work, &many, shape, &many_end, nullptr);
    FUZZ_CHECK(got == expected);
    FUZZ_CHECK(many.write_sizes == one.write_sizes);
    FUZZ_CHECK(many.output == one.output);
    FUZZ_CHECK(many_end == one_end);
    return 0;
}
