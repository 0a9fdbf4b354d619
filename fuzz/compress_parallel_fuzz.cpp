// SPDX-License-Identifier: MIT
// Fuzz target: the parallel compressor on 1, 2, 4 or 7 threads against CompressStream.
//
// Input: a control byte, the piece schedule (its length is the control byte's low 4 bits),
// then the data. Control bit 4 is the mode; bits 5 and 6 pick the dictionary size (1024, 2048,
// 4096, or 3: arguments both must refuse alike); bit 7 repeats the data so that it crosses
// many chunks: the first data byte modulo 3 makes it 1 to 3 times 17 KB, and its bit
// 3 says whether each copy gets a few bytes changed or none (a period, where copies keep
// running across chunk starts and the parses may never meet). Bits 4 and 5 of that byte give
// the chunk size, 2 to 5 blocks, so short inputs cross many chunk starts; bits 6 and 7 the
// thread count.
//
// Checked: the same result, the same stream byte for byte, the same reads (size word and
// count, in order; none after one that returned 0) and the same writes (from the work area's
// out_buffer, size word and count, the last with out_bytes as its size word) as CompressStream
// with the same read function. Reads and writes are compared apart:
// a parallel call reads ahead, so only their interleaving differs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "brima/engine/compress/compress_work.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/piece_schedule.h"
#include "fuzz/repeated_input.h"
#include "tests/common/guarded_buffer.h"

using namespace brima;
using namespace brima::fuzz;
using brima::test::GuardedBuffer;
using brima::test::GuardedWork;

namespace {

constexpr uint32_t THREAD_COUNTS[] = {1, 2, 4, 7};
// Repeated inputs of up to 3 units cross up to 6 chunk starts at 2 blocks a chunk: a chunk
// for each of 7 threads.
constexpr std::size_t CHUNK_UNITS = 3;

// The work area, mapped once and kept across runs, ending at a protected page.
std::unique_ptr<GuardedBuffer> compress_area;

struct Call {
    bool write;
    uint32_t size_word;
    uint32_t count;  // read: its result
    bool size_is_out_bytes;
    bool operator==(const Call&) const = default;
};

struct Io {
    const std::vector<uint8_t>* data;
    std::size_t pos = 0;
    PieceSchedule schedule;
    const CompressWork* work;
    bool input_ended = false;
    std::vector<Call> reads;   // reads and writes apart: reads run ahead of writes in a
    std::vector<Call> writes;  // parallel call, within each kind the order is the same
    std::vector<uint8_t> stream;
};

uint32_t Read(uint8_t* buffer, uint32_t* size, void* user_param) {
    auto* io = static_cast<Io*>(user_param);
    FUZZ_CHECK(!io->input_ended);
    const uint32_t wanted = *size;
    FUZZ_CHECK(wanted >= 1 && wanted <= COMPRESS_INPUT_BLOCK);
    const uint32_t got = io->schedule.HandOut(buffer, wanted, *io->data, io->pos);
    if (got == 0) io->input_ended = true;
    io->reads.push_back({false, wanted, got, false});
    *size = 0x5A5A5A5Au;
    return got;
}

void Write(uint8_t* buffer, uint32_t* size, void* user_param) {
    auto* io = static_cast<Io*>(user_param);
    FUZZ_CHECK(buffer == io->work->out_buffer);
    io->writes.push_back({true, *size, 0, size == &io->work->out_bytes});
    io->stream.insert(io->stream.end(), buffer, buffer + *size);
}

struct Run {
    uint32_t result;
    Io io;
};

// threads 0: CompressStream itself.
Run Compress(const std::vector<uint8_t>& data, PieceSchedule schedule, uint32_t mode,
             uint32_t dict_size, uint32_t threads, uint32_t chunk_blocks) {
    auto* work = GuardedWork<CompressWork>(compress_area, static_cast<uint8_t>(0xA5 ^ threads));
    Run r{};
    r.io.data = &data;
    r.io.schedule = schedule;
    r.io.work = work;
    if (threads == 0) {
        r.result = CompressStream(Read, Write, work, &r.io, &mode, &dict_size);
    } else {
        const ParallelShape shape{threads, chunk_blocks};
        r.result = CompressStreamParallelShaped(Read, Write, work, &r.io, &mode, &dict_size, shape);
    }
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* raw, std::size_t raw_size) {
    const FuzzInput in = SplitFuzzInput(raw, raw_size);
    const uint32_t mode = (in.control >> 4) & 1u;
    const unsigned size_choice = (in.control >> 5) & 3u;
    const bool repeat = (in.control & 0x80) != 0;
    const std::vector<uint8_t> data = RepeatedInput(
        in.rest, in.rest_size, repeat, in.rest_size > 0 && (in.rest[0] & 8u) != 0, CHUNK_UNITS);
    const uint32_t chunk_blocks = 2 + (in.rest_size > 0 ? (in.rest[0] >> 4) & 3u : 0u);
    const uint32_t threads = THREAD_COUNTS[in.rest_size > 0 ? in.rest[0] >> 6 : 0];
    // Size choice 3 is a refused call: a size that is none of the three, or (with bit 7) a
    // mode that is neither.
    const bool refused = size_choice == 3;
    const bool bad_mode = refused && (in.control & 0x80) != 0;
    const uint32_t dict_size = !refused ? 1024u << size_choice : bad_mode ? 4096u : 1025u + mode;
    const uint32_t call_mode = bad_mode ? 2u + mode : mode;

    const Run single = Compress(data, in.schedule, call_mode, dict_size, 0, chunk_blocks);
    const Run parallel = Compress(data, in.schedule, call_mode, dict_size, threads, chunk_blocks);
    FUZZ_CHECK(parallel.result == single.result);
    FUZZ_CHECK(parallel.io.stream == single.io.stream);
    FUZZ_CHECK(parallel.io.reads == single.io.reads);
    FUZZ_CHECK(parallel.io.writes == single.io.writes);
    return 0;
}
