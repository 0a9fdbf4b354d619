// Test-only driver for DecompressStream: a recording read function that hands out an input in
// chosen pieces, a recording write function, and one log of every call in order.
//
// Each read is logged with the size word it found and the count it returned, each write with
// its size and bytes. Both functions check the engine's call conventions (read: buffer is the
// work area's in_buffer, size word is its in_pos and holds 2048; write: buffer is window +
// 4096) and then scribble on the size word, which the decompressor must ignore; the read also
// fills the rest of in_buffer with junk, which the decompressor must not use.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <vector>

#include "brima/engine/brima_engine.h"

namespace brima::test {

using DecompressFn = uint32_t (*)(ReadFunc, WriteFunc, DecompressWork*, void*);

struct CallEvent {
    enum Kind { READ, WRITE } kind;
    uint32_t size_word;  // read: the size word on entry; write: the number of bytes
    uint32_t returned;   // read: the count returned; write: 0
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
        const bool ok = buffer == io->work_->window + DECOMPRESS_OUTPUT_BLOCK &&
                        n <= DECOMPRESS_OUTPUT_BLOCK;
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

// Runs one decompression over a fresh work area filled with `fill` (standing in for
// uninitialised memory).
inline DecompressRun RunDecompress(DecompressFn fn, const std::vector<uint8_t>& input,
                                   IoPlan plan = {}, uint8_t fill = 0xCD) {
    auto work = std::make_unique<DecompressWork>();
    std::memset(static_cast<void*>(work.get()), fill, sizeof(DecompressWork));
    return RunDecompressOn(fn, input, std::move(plan), work.get());
}

}  // namespace brima::test
