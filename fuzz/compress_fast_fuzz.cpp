// SPDX-License-Identifier: MIT
// Fuzz target: CompressStreamFast (levels 1 to 5) on any input, checked by both decoders.
//
// Input: a control byte, the piece schedule (its length is the control byte's low 4 bits),
// then the data. Control bit 4 picks the mode (binary, text), bits 5-7 the level (1 to 5, the
// values 5 to 7 taken again as 1 to 3); the schedule's first byte picks the dictionary (its
// bits 2-3: 1024, 2048, 4096, 4096). With that byte 3 modulo 4, the data are grown into a
// structured input (copies of the data with a few bytes changed, runs of one byte between
// them) of up to 2100 bytes times a power of 2 from 1 to 128, which crosses the spans and the
// slides of the window.
//
// Checked: every read asks for 1 to FAST_READ_PIECE bytes into the work area's window, and
// none follows one that returned 0; every write but the last has 2048 bytes from the work
// area's output buffer, the last 0 to 2048 (0 when the stream fills its last block); the stream
// starts with the mode and dictionary byte; the same stream comes out when the read function hands
// out whole requests and the work area held other bytes; DecompressStream and the reference decoder
// both restore the input exactly; every copy is one the format carries (length 2 to 518, distance 1
// to the dictionary, at most 256 for length 2) and none reaches before the first byte; the stream
// ends right after the end code with zero padding.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "brima/engine/compress/compress_fast.h"
#include "brima/engine/decompress/decompress_work.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/piece_schedule.h"
#include "fuzz/stream_checks.h"
#include "tests/common/guarded_buffer.h"

using namespace brima;
using brima::fuzz::CheckStreamRestores;
using brima::fuzz::FuzzInput;
using brima::fuzz::PieceSchedule;
using brima::fuzz::SplitFuzzInput;
using brima::fuzz::Structured;
using brima::test::GuardedBuffer;
using brima::test::GuardedWork;

namespace {

// The work areas, mapped once and kept across runs, each ending at a protected page.
std::unique_ptr<GuardedBuffer> fast_area;
std::unique_ptr<GuardedBuffer> decompress_area;

// Grown inputs reach 2100 bytes times 2 to the power of 0 to this.
constexpr unsigned LARGEST_GROWTH_SHIFT = 7;

struct FastIo {
    const std::vector<uint8_t>* data;
    std::size_t pos = 0;
    PieceSchedule schedule;
    const CompressFastWork* work;
    bool ended = false;
    std::vector<uint32_t> writes;
    std::vector<uint8_t> stream;
};

uint32_t FastRead(uint8_t* buffer, uint32_t* size, void* user_param) {
    auto* io = static_cast<FastIo*>(user_param);
    FUZZ_CHECK(!io->ended);
    FUZZ_CHECK(*size >= 1 && *size <= FAST_READ_PIECE);
    FUZZ_CHECK(buffer >= io->work->window && buffer + *size <= io->work->window + FAST_WINDOW_SIZE);
    const uint32_t got = io->schedule.HandOut(buffer, *size, *io->data, io->pos);
    io->ended = got == 0;
    *size = 0xA5A5A5A5u;
    return got;
}

void FastWrite(uint8_t* buffer, uint32_t* size, void* user_param) {
    auto* io = static_cast<FastIo*>(user_param);
    FUZZ_CHECK(buffer == io->work->stream.out_buffer);
    // Only the last write may be short (it is empty when the end code fills the last block
    // exactly, as CompressStream's is): one before it must have been a full block.
    FUZZ_CHECK(*size <= COMPRESS_OUTPUT_BLOCK);
    FUZZ_CHECK(io->writes.empty() || io->writes.back() == COMPRESS_OUTPUT_BLOCK);
    io->writes.push_back(*size);
    io->stream.insert(io->stream.end(), buffer, buffer + *size);
}

std::vector<uint8_t> CompressWith(const std::vector<uint8_t>& data, PieceSchedule schedule,
                                  uint32_t mode, uint32_t dict, uint32_t level, uint8_t fill) {
    auto* work = GuardedWork<CompressFastWork>(fast_area, fill);
    FastIo io;
    io.data = &data;
    io.schedule = schedule;
    io.work = work;
    FUZZ_CHECK(CompressStreamFast(FastRead, FastWrite, work, &io, &mode, &dict, level) ==
               RESULT_OK);
    FUZZ_CHECK(io.ended && io.pos == data.size());
    FUZZ_CHECK(!io.writes.empty());
    FUZZ_CHECK(io.stream.size() >= 4 && io.stream[0] == mode && (64u << io.stream[1]) == dict);
    return io.stream;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* raw, std::size_t raw_size) {
    const FuzzInput in = SplitFuzzInput(raw, raw_size);
    const uint32_t mode = (in.control >> 4) & 1u ? MODE_TEXT : MODE_BINARY;
    const uint32_t level = FAST_LEVEL_LOWEST + ((in.control >> 5) & 7u) % 5u;
    const uint32_t dicts[] = {1024, 2048, 4096, 4096};
    const uint8_t first = in.schedule.count != 0 ? in.schedule.sizes[0] : 0;
    const uint32_t dict = dicts[(first >> 2) & 3u];
    const bool grow = in.schedule.count != 0 && (first & 3u) == 3;
    const std::vector<uint8_t> data = grow ? Structured(in.rest, in.rest_size, LARGEST_GROWTH_SHIFT)
                                           : std::vector<uint8_t>(in.rest, in.rest + in.rest_size);

    const std::vector<uint8_t> stream = CompressWith(data, in.schedule, mode, dict, level, 0x3C);
    FUZZ_CHECK(CompressWith(data, PieceSchedule{}, mode, dict, level, 0xC3) == stream);
    if (data.empty()) {
        FUZZ_CHECK(stream.size() == 4 && stream[2] == 0x01 && stream[3] == 0xFF);
        return 0;
    }

    CheckStreamRestores(stream, data, dict, GuardedWork<DecompressWork>(decompress_area, 0x5C));
    return 0;
}
