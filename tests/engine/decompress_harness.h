// SPDX-License-Identifier: MIT
// Test-only driver for DecompressStream: a recording read function that hands out an input in
// chosen pieces, a recording write function, and one log of every call in order.
//
// Each read is logged with the size word it found and the count it returned, each write with
// its size and bytes. Both functions check the engine's call conventions (read: buffer is the
// work area's in_buffer, size word is its in_pos and holds 2048; write: at most 4096 bytes,
// all inside the work area's window) and then scribble on the size word, which the decompressor
// must ignore; the read also fills the rest of in_buffer with junk, which the decompressor must not
// use.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <vector>

#include "brima/engine/decompress/decompress_work.h"
#include "tests/engine/reference/decode_reference.h"

namespace brima::test {

using DecompressFn = uint32_t (*)(ReadFunc, WriteFunc, DecompressWork*, void*);

struct CallEvent {
    enum Kind { READ, WRITE } kind;
    uint32_t size_word;         // read: the size word on entry; write: the number of bytes
    uint32_t returned;          // read: the count returned; write: 0
    std::vector<uint8_t> data;  // write: the bytes taken
    bool conventions_ok;
    bool operator==(const CallEvent&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const CallEvent& e) {
    if (e.kind == CallEvent::READ)
        return os << "read(" << e.size_word << ")=" << e.returned
                  << (e.conventions_ok ? "" : " BAD-CONVENTION");
    return os << "write(" << e.size_word << ")" << (e.conventions_ok ? "" : " BAD-CONVENTION");
}

struct DecompressRun {
    uint32_t result = 0;
    std::vector<CallEvent> log;
    std::vector<uint8_t> output;  // all bytes written, in order

    std::size_t reads() const {
        return static_cast<std::size_t>(std::count_if(
            log.begin(), log.end(), [](const CallEvent& e) { return e.kind == CallEvent::READ; }));
    }
    std::vector<uint32_t> write_sizes() const {
        std::vector<uint32_t> sizes;
        for (const CallEvent& e : log)
            if (e.kind == CallEvent::WRITE) sizes.push_back(e.size_word);
        return sizes;
    }
    bool conventions_ok() const {
        return std::all_of(log.begin(), log.end(),
                           [](const CallEvent& e) { return e.conventions_ok; });
    }
};

// How the read function hands out the input: pieces[k] bytes at most for the k-th call,
// then `rest` bytes at most per call (never more than the size word asks for). With
// scribble_written the write function overwrites the bytes it took, which makes any
// difference in when flushed bytes are read back as history visible.
struct IoPlan {
    std::vector<uint32_t> pieces;
    uint32_t rest = DECOMPRESS_INPUT_BLOCK;
    bool scribble_written = false;
};

class RecordingIo {
public:
    RecordingIo(const std::vector<uint8_t>& input, IoPlan plan, DecompressWork* work,
                DecompressRun* run)
        : input_(input), plan_(std::move(plan)), work_(work), run_(run) {}

    static uint32_t Read(uint8_t* buffer, uint32_t* size, void* user_param) {
        auto* io = static_cast<RecordingIo*>(user_param);
        const uint32_t asked = *size;
        const bool ok = buffer == io->work_->in_buffer && size == &io->work_->in_pos &&
                        asked == DECOMPRESS_INPUT_BLOCK;
        const std::size_t call = io->reads_++;
        uint32_t piece = call < io->plan_.pieces.size() ? io->plan_.pieces[call] : io->plan_.rest;
        const std::size_t left = io->input_.size() - io->pos_;
        const auto got = static_cast<uint32_t>(
            std::min<std::size_t>({piece, std::min(asked, DECOMPRESS_INPUT_BLOCK), left}));
        if (got > 0) std::memcpy(buffer, io->input_.data() + io->pos_, got);
        std::memset(buffer + got, 0xA5, DECOMPRESS_INPUT_BLOCK - got);
        io->pos_ += got;
        io->run_->log.push_back({CallEvent::READ, asked, got, {}, ok});
        *size = 0xDEADBEEF;
        return got;
    }

    static void Write(uint8_t* buffer, uint32_t* size, void* user_param) {
        auto* io = static_cast<RecordingIo*>(user_param);
        const uint32_t n = *size;
        const bool ok = n <= DECOMPRESS_OUTPUT_BLOCK && buffer >= io->work_->window &&
                        buffer + n <= io->work_->window + DECOMPRESS_WINDOW_SIZE;
        std::vector<uint8_t> data(buffer, buffer + std::min(n, DECOMPRESS_OUTPUT_BLOCK));
        io->run_->output.insert(io->run_->output.end(), data.begin(), data.end());
        io->run_->log.push_back({CallEvent::WRITE, n, 0, std::move(data), ok});
        if (io->plan_.scribble_written)
            for (uint32_t k = 0; k < std::min(n, DECOMPRESS_OUTPUT_BLOCK); ++k) buffer[k] ^= 0x5A;
        *size = 0xDEADBEEF;
    }

private:
    const std::vector<uint8_t>& input_;
    IoPlan plan_;
    DecompressWork* work_;
    DecompressRun* run_;
    std::size_t pos_ = 0;
    std::size_t reads_ = 0;
};

// Runs one decompression over the given work area, as the caller left it.
inline DecompressRun RunDecompressOn(DecompressFn fn, const std::vector<uint8_t>& input,
                                     IoPlan plan, DecompressWork* work) {
    DecompressRun run;
    RecordingIo io(input, std::move(plan), work, &run);
    run.result = fn(&RecordingIo::Read, &RecordingIo::Write, work, &io);
    return run;
}

// The bytes the read function hands out in its `call`-th call (from 0) under the plan.
inline uint32_t PlannedPiece(const IoPlan& plan, std::size_t call, std::size_t left) {
    const uint32_t piece = call < plan.pieces.size() ? plan.pieces[call] : plan.rest;
    return static_cast<uint32_t>(std::min<std::size_t>({piece, DECOMPRESS_INPUT_BLOCK, left}));
}

// The run a decompressor owes for this input and plan, from the reference decoder's tokens: the
// result, and every call in order. A read comes only when the bytes delivered so far are used
// up and the decoder needs one more (the reference says how many it has looked at after each
// token); a write of 4096 bytes follows the token that completes a block; one last write of the
// rest ends every run that decoded anything, after the reads the end of the stream needed.
// With scribble_written the history a later copy reads holds the flushed bytes as the write
// function left them.
inline DecompressRun ExpectedRun(const std::vector<uint8_t>& input, const IoPlan& plan) {
    DecompressRun run;
    std::size_t delivered = 0;
    std::size_t reads = 0;
    auto read_once = [&] {
        const uint32_t got = PlannedPiece(plan, reads++, input.size() - delivered);
        delivered += got;
        run.log.push_back({CallEvent::READ, DECOMPRESS_INPUT_BLOCK, got, {}, true});
        return got;
    };
    auto read_until = [&](std::size_t bytes) {
        while (delivered < bytes)
            if (read_once() == 0) break;
    };
    const uint32_t first = read_once();
    const reference::Decoding d = reference::Decode(input.data(), input.size(), first);
    run.result = d.result;
    if (d.result != RESULT_OK && d.result != RESULT_TRUNCATED) return run;
    std::vector<uint8_t>& out = run.output;
    std::size_t written = 0;
    auto write = [&](std::size_t n) {
        const auto from = out.begin() + static_cast<std::ptrdiff_t>(written);
        std::vector<uint8_t> data(from, from + static_cast<std::ptrdiff_t>(n));
        run.log.push_back({CallEvent::WRITE, static_cast<uint32_t>(n), 0, std::move(data), true});
        written += n;
    };
    auto history = [&](std::size_t at, uint32_t distance) -> uint8_t {
        if (at < distance) return 0;
        const std::size_t j = at - distance;
        return plan.scribble_written && j < written ? out[j] ^ 0x5A : out[j];
    };
    for (const reference::DecodedToken& t : d.tokens) {
        read_until(t.bytes_seen);
        if (t.copy) {
            for (uint32_t k = 0; k < t.length; ++k) out.push_back(history(out.size(), t.distance));
        } else {
            out.push_back(t.literal);
        }
        if (out.size() - written >= DECOMPRESS_OUTPUT_BLOCK) write(DECOMPRESS_OUTPUT_BLOCK);
    }
    read_until(d.bytes_wanted);
    write(out.size() - written);
    return run;
}

// Runs one decompression over a fresh work area filled with `fill` (standing in for
// uninitialised memory).
inline DecompressRun RunDecompress(DecompressFn fn, const std::vector<uint8_t>& input,
                                   IoPlan plan = {}, uint8_t fill = 0xCD) {
    auto work = std::make_unique<DecompressWork>();
    std::memset(static_cast<void*>(work.get()), fill, sizeof(DecompressWork));
    return RunDecompressOn(fn, input, std::move(plan), work.get());
}

}  // namespace brima::test
