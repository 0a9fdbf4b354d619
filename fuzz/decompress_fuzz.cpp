// SPDX-License-Identifier: MIT
// Fuzz target: DecompressStream on any bytes, through a read function that cuts the input
// where the fuzzer says.
//
// Input: a control byte (low 4 bits: length of the piece schedule; high 4 bits: the byte the
// work area is filled with before the call, standing in for uninitialised memory), the
// schedule, then the stream. The work area ends at a protected page, so an access past it
// stops the run in any build, and AddressSanitizer sees any other stray access; the read
// function also fills the unused tail of the input buffer with junk, which must never reach
// the output.
//
// Checked on every input: the result is 0 to 4; every read gets the work area's input buffer
// and a size word of 2048, and no read follows one that returned 0; every write comes from
// inside the work area's window, with exactly 4096 bytes, except one last write of 0 to 4095 bytes
// for results 0 and 4 and none at all for 1 to 3; result and output match the reference decoder
// (which reads the bytes the format leaves open, before the first output byte, as zero bytes, as
// the engine does); and a second run, with whole reads and a different fill, gives the same result
// and the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "brima/engine/decompress/decompress_work.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/piece_schedule.h"
#include "tests/common/guarded_buffer.h"
#include "tests/engine/reference/decode_reference.h"

using namespace brima;
using namespace brima::fuzz;
using brima::reference::Decoding;
using brima::test::GuardedBuffer;
using brima::test::GuardedWork;

namespace {

// The work area, mapped once and kept across runs.
std::unique_ptr<GuardedBuffer> decompress_area;

struct Io {
    const uint8_t* data;
    std::size_t size;
    std::size_t pos = 0;
    PieceSchedule schedule;
    uint8_t junk;
    const DecompressWork* work;
    std::size_t reads = 0;
    bool input_ended = false;
    bool final_write_seen = false;
    std::vector<uint8_t> output;
    std::vector<uint32_t> write_sizes;
};

uint32_t Read(uint8_t* buffer, uint32_t* size, void* user_param) {
    auto* io = static_cast<Io*>(user_param);
    FUZZ_CHECK(!io->input_ended);
    FUZZ_CHECK(!io->final_write_seen);
    FUZZ_CHECK(buffer == io->work->in_buffer);
    FUZZ_CHECK(*size == DECOMPRESS_INPUT_BLOCK);
    ++io->reads;
    const std::size_t left = io->size - io->pos;
    const uint32_t piece = io->schedule.Piece(*size);
    const auto got = static_cast<uint32_t>(left < piece ? left : piece);
    if (got != 0) std::memcpy(buffer, io->data + io->pos, got);
    std::memset(buffer + got, io->junk, DECOMPRESS_INPUT_BLOCK - got);
    io->pos += got;
    if (got == 0) io->input_ended = true;
    *size = 0x5A5A5A5Au;  // the engine must not rely on what is left here
    return got;
}

void Write(uint8_t* buffer, uint32_t* size, void* user_param) {
    auto* io = static_cast<Io*>(user_param);
    FUZZ_CHECK(!io->final_write_seen);
    const uint32_t n = *size;
    FUZZ_CHECK(n <= DECOMPRESS_OUTPUT_BLOCK);
    FUZZ_CHECK(buffer >= io->work->window &&
               buffer + n <= io->work->window + DECOMPRESS_WINDOW_SIZE);
    if (n < DECOMPRESS_OUTPUT_BLOCK) io->final_write_seen = true;
    io->write_sizes.push_back(n);
    io->output.insert(io->output.end(), buffer, buffer + n);
    *size = 0xA5A5A5A5u;
}

struct Outcome {
    uint32_t result;
    Io io;
};

Outcome Run(const uint8_t* data, std::size_t size, PieceSchedule schedule, uint8_t fill) {
    auto* raw = GuardedWork<DecompressWork>(decompress_area, fill);
    Outcome out{};
    out.io.data = data;
    out.io.size = size;
    out.io.schedule = schedule;
    out.io.junk = static_cast<uint8_t>(~fill);
    out.io.work = raw;
    out.result = DecompressStream(Read, Write, raw, &out.io);
    return out;
}

void CheckCallRules(const Outcome& o) {
    FUZZ_CHECK(o.result <= RESULT_TRUNCATED);
    FUZZ_CHECK(o.io.reads >= 1);
    const auto& w = o.io.write_sizes;
    if (o.result == RESULT_OK || o.result == RESULT_TRUNCATED) {
        FUZZ_CHECK(!w.empty());
        for (std::size_t i = 0; i + 1 < w.size(); ++i) FUZZ_CHECK(w[i] == DECOMPRESS_OUTPUT_BLOCK);
        FUZZ_CHECK(w.back() < DECOMPRESS_OUTPUT_BLOCK);
        FUZZ_CHECK(o.io.output.size() ==
                   (w.size() - 1) * std::size_t{DECOMPRESS_OUTPUT_BLOCK} + w.back());
    } else {
        FUZZ_CHECK(w.empty());
        FUZZ_CHECK(o.io.reads == 1);
    }
    // Only running out of input truncates.
    if (o.result == RESULT_TRUNCATED) FUZZ_CHECK(o.io.input_ended);
}

void CheckAgainstReference(const Outcome& o, const Decoding& ref) {
    FUZZ_CHECK(o.result == ref.result);
    FUZZ_CHECK(o.io.output == ref.output);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const FuzzInput in = SplitFuzzInput(data, size);
    const uint8_t fill = static_cast<uint8_t>(in.control & 0xF0) | 0x05;

    const Outcome cut = Run(in.rest, in.rest_size, in.schedule, fill);
    CheckCallRules(cut);

    const std::size_t first =
        std::min<std::size_t>(in.schedule.FirstPiece(DECOMPRESS_INPUT_BLOCK), in.rest_size);
    CheckAgainstReference(cut, brima::reference::Decode(in.rest, in.rest_size, first));

    // The same stream handed out whole, over a work area that held something else.
    const Outcome whole = Run(in.rest, in.rest_size, PieceSchedule{}, static_cast<uint8_t>(~fill));
    CheckCallRules(whole);
    if (first >= 4 || in.rest_size < 4) {
        FUZZ_CHECK(whole.result == cut.result);
        FUZZ_CHECK(whole.io.output == cut.io.output);
        FUZZ_CHECK(whole.io.write_sizes == cut.io.write_sizes);
    }
    return 0;
}
