// SPDX-License-Identifier: MIT
// Fuzz target: CompressStream on any input, restored by DecompressStream.
//
// Input: a control byte, the piece schedule (its length is the control byte's low 4 bits),
// then the data. Control bit 4 is the mode; bits 5 and 6 pick the dictionary size (1024, 2048,
// 4096, or 3: arguments the compressor must refuse); bit 7 repeats the data, with a few bytes
// changed in each copy, so short fuzz inputs reach the window slides and long matches: the low
// 2 bits of the first data byte make it 1 to 4 times 17 KB, up to about 68 KB, past the point
// where the compressor first sweeps its chain heads and where its 16-bit positions wrap.
//
// Checked: refused arguments give their code and no call at all; every read gets a place in
// the work area's window with room for the size word's bytes (1 to 4096 of them), and none
// follows one that returned 0; every write comes from out_buffer, with 2048 bytes except the
// last (0 to 2048; 0 when the stream is a whole number of blocks), and nothing follows it; the
// stream starts with the mode and the dictionary-size byte and ends with the end code and
// zero padding; the same stream comes out when the read function cuts the input where the
// schedule says and when it hands out whole blocks; the decompressor restores the input
// exactly; and every copy in the stream stays within what the compressor may send (length 2
// to 516, distance 2 to the dictionary size minus 1, at most 256 for length 2, never before
// the first byte).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "brima/engine/compress/compress_work.h"
#include "brima/engine/decompress/decompress_work.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/piece_schedule.h"
#include "fuzz/repeated_input.h"
#include "tests/common/guarded_buffer.h"
#include "tests/engine/compressor_stream_check.h"
#include "tests/engine/stream_builder.h"

using namespace brima;
using namespace brima::fuzz;
using brima::test::GuardedBuffer;
using brima::test::GuardedWork;

namespace {

// The work areas, mapped once and kept across runs, each ending at a protected page.
std::unique_ptr<GuardedBuffer> compress_area;
std::unique_ptr<GuardedBuffer> decompress_area;

struct CompressIo {
    const std::vector<uint8_t>* data;
    std::size_t pos = 0;
    PieceSchedule schedule;
    const CompressWork* work;
    bool input_ended = false;
    bool last_was_write = false;
    std::size_t calls = 0;
    std::vector<uint32_t> write_sizes;
    std::vector<uint8_t> stream;
};

uint32_t CompressRead(uint8_t* buffer, uint32_t* size, void* user_param) {
    auto* io = static_cast<CompressIo*>(user_param);
    ++io->calls;
    io->last_was_write = false;
    FUZZ_CHECK(!io->input_ended);
    const uint32_t wanted = *size;
    FUZZ_CHECK(wanted >= 1 && wanted <= COMPRESS_INPUT_BLOCK);
    FUZZ_CHECK(buffer >= io->work->window &&
               buffer + wanted <= io->work->window + COMPRESS_WINDOW_SIZE);
    const uint32_t got = io->schedule.HandOut(buffer, wanted, *io->data, io->pos);
    if (got == 0) io->input_ended = true;
    *size = 0x5A5A5A5Au;
    return got;
}

void CompressWrite(uint8_t* buffer, uint32_t* size, void* user_param) {
    auto* io = static_cast<CompressIo*>(user_param);
    ++io->calls;
    FUZZ_CHECK(buffer == io->work->out_buffer);
    const uint32_t n = *size;
    // The last write is empty when the end code fills the last block exactly: the block goes
    // out as soon as it is full, and what is left to write at the end is nothing.
    FUZZ_CHECK(n <= COMPRESS_OUTPUT_BLOCK);
    // Only the last write may be short: one before it must have been a full block.
    FUZZ_CHECK(io->write_sizes.empty() || io->write_sizes.back() == COMPRESS_OUTPUT_BLOCK);
    io->write_sizes.push_back(n);
    io->stream.insert(io->stream.end(), buffer, buffer + n);
    io->last_was_write = true;
}

struct Compressed {
    uint32_t result;
    CompressIo io;
};

Compressed Compress(const std::vector<uint8_t>& data, PieceSchedule schedule, uint32_t mode,
                    uint32_t dict_size, uint8_t fill) {
    auto* work = GuardedWork<CompressWork>(compress_area, fill);
    Compressed c{};
    c.io.data = &data;
    c.io.schedule = schedule;
    c.io.work = work;
    c.result = CompressStream(CompressRead, CompressWrite, work, &c.io, &mode, &dict_size);
    return c;
}

struct Restored {
    std::size_t pos = 0;
    const std::vector<uint8_t>* stream;
    std::vector<uint8_t> output;
};

uint32_t RestoreRead(uint8_t* buffer, uint32_t* size, void* user_param) {
    auto* r = static_cast<Restored*>(user_param);
    const std::size_t left = r->stream->size() - r->pos;
    const auto got = static_cast<uint32_t>(left < *size ? left : *size);
    if (got != 0) std::memcpy(buffer, r->stream->data() + r->pos, got);
    r->pos += got;
    return got;
}

void RestoreWrite(uint8_t* buffer, uint32_t* size, void* user_param) {
    auto* r = static_cast<Restored*>(user_param);
    r->output.insert(r->output.end(), buffer, buffer + *size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* raw, std::size_t raw_size) {
    const FuzzInput in = SplitFuzzInput(raw, raw_size);
    const uint32_t mode = (in.control >> 4) & 1u;
    const unsigned size_choice = (in.control >> 5) & 3u;
    const bool repeat = (in.control & 0x80) != 0;
    const std::vector<uint8_t> data =
        RepeatedInput(in.rest, in.rest_size, repeat, false, UNITS_PAST_THE_WRAP);

    if (size_choice == 3) {
        // Refused arguments: a bad size wins over a bad mode; no function is called.
        const Compressed bad_size = Compress(data, in.schedule, mode, 1024u + 1u + mode, 0xEE);
        FUZZ_CHECK(bad_size.result == RESULT_BAD_DICTIONARY_SIZE);
        FUZZ_CHECK(bad_size.io.calls == 0);
        const Compressed bad_mode = Compress(data, in.schedule, 2u + mode, 4096, 0xEE);
        FUZZ_CHECK(bad_mode.result == RESULT_BAD_MODE);
        FUZZ_CHECK(bad_mode.io.calls == 0);
        return 0;
    }
    const uint32_t dict_size = 1024u << size_choice;
    const uint32_t dict_bits = 4 + size_choice;

    const Compressed cut = Compress(data, in.schedule, mode, dict_size, 0x3C);
    FUZZ_CHECK(cut.result == RESULT_OK);
    FUZZ_CHECK(cut.io.last_was_write);
    FUZZ_CHECK(cut.io.pos == data.size());
    const std::vector<uint8_t>& stream = cut.io.stream;
    FUZZ_CHECK(stream.size() >= 4);
    FUZZ_CHECK(stream[0] == mode && stream[1] == dict_bits);

    // The cuts must not show in the stream, nor what the work area held before.
    const Compressed whole = Compress(data, PieceSchedule{}, mode, dict_size, 0xC3);
    FUZZ_CHECK(whole.result == RESULT_OK);
    FUZZ_CHECK(whole.io.stream == stream);

    if (data.empty()) {
        FUZZ_CHECK(stream == brima::test::EmptyStream(static_cast<uint8_t>(mode),
                                                      static_cast<uint8_t>(dict_bits)));
        return 0;
    }

    auto* work = GuardedWork<DecompressWork>(decompress_area, 0x5C);
    Restored restored;
    restored.stream = &stream;
    const uint32_t result = DecompressStream(RestoreRead, RestoreWrite, work, &restored);
    FUZZ_CHECK(result == RESULT_OK);
    FUZZ_CHECK(restored.output == data);

    const brima::test::DecodedStream decoded = brima::test::DecodeCompressedStream(stream);
    FUZZ_CHECK(decoded.error.empty());
    FUZZ_CHECK(decoded.data == data);
    return 0;
}
