// SPDX-License-Identifier: MIT
// Fuzz target: CompressStreamBest on any input, checked by both decoders.
//
// Input: a control byte, the piece schedule (its length is the control byte's low 4 bits),
// then the data. Control bits 4-5 pick the mode (binary, text, automatic twice), bits 6-7 the
// dictionary (automatic, 1024, 2048, 4096). With the schedule's first byte 3 modulo 4, the
// data are grown into a structured input: copies of the data, each with a few bytes changed,
// and between them runs of one byte, up to 2100 bytes times a power of 2 from 1 to 16, so
// the chunk ends, the window slide and the long-copy path are reached, under one mode and
// dictionary (automatic ones become text mode and 4096). (The end of the trial span, 256 KiB
// in, would cost a hundred times a short input's run; the engine's tests go past it.)
//
// Checked: every read asks for 1 to BEST_READ_PIECE bytes into the work area's window, and
// none follows one that returned 0; every write but the last has 2048 bytes, the last 1 to
// 2048; the stream starts with the chosen mode and dictionary byte; the same stream comes out
// when the read function hands out whole requests (for inputs not grown); DecompressStream and
// the reference decoder both restore the input exactly; every copy is one the format carries
// (length 2 to 518, distance 1 to the dictionary, at most 256 for length 2) and none reaches
// before the first byte; the stream ends right after the end code with zero padding.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "brima/engine/compress/compress_best.h"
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
std::unique_ptr<GuardedBuffer> best_area;
std::unique_ptr<GuardedBuffer> decompress_area;

// Grown inputs reach 2100 bytes times 2 to the power of 0 to this.
constexpr unsigned LARGEST_GROWTH_SHIFT = 4;

struct BestIo {
    const std::vector<uint8_t>* data;
    std::size_t pos = 0;
    PieceSchedule schedule;
    const CompressBestWork* work;
    bool ended = false;
    bool written_last = false;
    std::vector<uint8_t> stream;
    std::vector<uint32_t> writes;
};

uint32_t BestRead(uint8_t* buffer, uint32_t* size, void* user_param) {
    auto* io = static_cast<BestIo*>(user_param);
    FUZZ_CHECK(!io->ended);
    FUZZ_CHECK(*size >= 1 && *size <= BEST_READ_PIECE);
    FUZZ_CHECK(buffer >= io->work->window && buffer + *size <= io->work->window + BEST_WINDOW_SIZE);
    const uint32_t got = io->schedule.HandOut(buffer, *size, *io->data, io->pos);
    io->ended = got == 0;
    *size = 0xA5A5A5A5u;
    return got;
}

void BestWrite(uint8_t* buffer, uint32_t* size, void* user_param) {
    auto* io = static_cast<BestIo*>(user_param);
    FUZZ_CHECK(buffer == io->work->out_buffer);
    FUZZ_CHECK(!io->written_last);
    FUZZ_CHECK(*size >= 1 && *size <= BEST_OUTPUT_BLOCK);
    io->written_last = *size < BEST_OUTPUT_BLOCK;
    io->writes.push_back(*size);
    io->stream.insert(io->stream.end(), buffer, buffer + *size);
}

std::vector<uint8_t> CompressWith(const std::vector<uint8_t>& data, PieceSchedule schedule,
                                  uint32_t mode, uint32_t dict, uint8_t fill,
                                  uint32_t* chosen_dict) {
    auto* work = GuardedWork<CompressBestWork>(best_area, fill);
    BestIo io;
    io.data = &data;
    io.schedule = schedule;
    io.work = work;
    FUZZ_CHECK(CompressStreamBest(BestRead, BestWrite, work, &io, &mode, &dict) == RESULT_OK);
    FUZZ_CHECK(io.ended && io.pos == data.size());
    FUZZ_CHECK(!io.writes.empty());
    for (std::size_t i = 0; i + 1 < io.writes.size(); ++i)
        FUZZ_CHECK(io.writes[i] == BEST_OUTPUT_BLOCK);
    FUZZ_CHECK(io.stream[0] == work->chosen_mode);
    FUZZ_CHECK(work->chosen_dict_size == (64u << io.stream[1]));
    FUZZ_CHECK(mode == BEST_MODE_AUTO || work->chosen_mode == mode);
    FUZZ_CHECK(dict == BEST_DICT_AUTO || work->chosen_dict_size == dict);
    *chosen_dict = work->chosen_dict_size;
    return io.stream;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* raw, std::size_t raw_size) {
    const FuzzInput in = SplitFuzzInput(raw, raw_size);
    const uint32_t modes[] = {MODE_BINARY, MODE_TEXT, BEST_MODE_AUTO, BEST_MODE_AUTO};
    const uint32_t dicts[] = {BEST_DICT_AUTO, 1024, 2048, 4096};
    const bool grow = in.schedule.count != 0 && (in.schedule.sizes[0] & 3u) == 3;
    // A grown input is parsed under one combination (automatic becomes text mode or 4096):
    // the trials of an automatic choice would parse it up to six times.
    const uint32_t mode_or_auto = modes[(in.control >> 4) & 3u];
    const uint32_t dict_or_auto = dicts[(in.control >> 6) & 3u];
    const uint32_t mode = grow && mode_or_auto == BEST_MODE_AUTO ? MODE_TEXT : mode_or_auto;
    const uint32_t dict = grow && dict_or_auto == BEST_DICT_AUTO ? 4096 : dict_or_auto;
    const std::vector<uint8_t> data = grow ? Structured(in.rest, in.rest_size, LARGEST_GROWTH_SHIFT)
                                           : std::vector<uint8_t>(in.rest, in.rest + in.rest_size);

    uint32_t reach = 0;
    const std::vector<uint8_t> stream = CompressWith(data, in.schedule, mode, dict, 0x3C, &reach);
    if (!grow) {
        // Grown inputs skip this second run: it would double their time for no other path.
        uint32_t reach_whole = 0;
        FUZZ_CHECK(CompressWith(data, PieceSchedule{}, mode, dict, 0xC3, &reach_whole) == stream);
    }
    if (data.empty()) {
        FUZZ_CHECK(stream.size() == 4 && stream[2] == 0x01 && stream[3] == 0xFF);
        return 0;
    }

    CheckStreamRestores(stream, data, reach, GuardedWork<DecompressWork>(decompress_area, 0x5C));
    return 0;
}
