// SPDX-License-Identifier: MIT
// Test-only driver of a compressor: feeds an input through a read function of a chosen shape
// (whole blocks, fixed pieces, random pieces), collects the stream from the write function,
// and logs every call with its buffer (as an offset into the work area), its size word and
// its count, so tests can compare whole call sequences as well as streams.
//
// The work area is filled with a garbage pattern first, since callers pass uninitialised
// memory. A compressor is passed as a function, so the engine's CompressStream and the
// test-only reference run under one harness.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "brima/engine/compress/compress_work.h"

namespace brima::test {

using CompressFunc = uint32_t (*)(ReadFunc, WriteFunc, CompressWork*, void*, const uint32_t*,
                                  const uint32_t*);

struct CallRecord {
    char kind = 'R';                 // 'R' read, 'W' write
    std::ptrdiff_t buffer = 0;       // buffer address minus the work area's address
    uint32_t size_word = 0;          // the size word's value on entry
    uint32_t count = 0;              // read: the count returned
    bool size_is_out_bytes = false;  // the size word is the work area's out_bytes field
    // The buffer's distance from the buffer of the run's first call of the same kind: where in
    // its block a read stores, whoever's memory the block is in.
    std::ptrdiff_t from_first = 0;

    // The same call into the same work area (from_first follows from buffer).
    bool operator==(const CallRecord& o) const {
        return kind == o.kind && buffer == o.buffer && size_word == o.size_word &&
               count == o.count && size_is_out_bytes == o.size_is_out_bytes;
    }
};

// The same call, leaving aside whose memory the buffers and the size word are in.
inline bool SameCall(const CallRecord& a, const CallRecord& b) {
    return a.kind == b.kind && a.size_word == b.size_word && a.count == b.count &&
           a.from_first == b.from_first;
}

inline std::ostream& operator<<(std::ostream& os, const CallRecord& c) {
    return os << c.kind << "(buf+" << c.buffer << ", size " << c.size_word << ", count " << c.count
              << (c.size_is_out_bytes ? ", out_bytes" : "") << ")";
}

// How the read function hands out the input: up to `piece` bytes per call (0 = as many as
// wanted), or a random count from 1 to the number wanted when `seed` is set.
struct ReaderShape {
    uint32_t piece = 0;
    uint32_t seed = 0;
    // When it stores every byte wanted, claims this many more (a faulty reader); 0 for a
    // sound one.
    uint32_t overstate = 0;
};

struct CompressRun {
    uint32_t result = 0;
    std::vector<uint8_t> stream;
    std::vector<CallRecord> calls;
};

namespace detail {

struct HarnessContext {
    const std::vector<uint8_t>* input = nullptr;
    std::size_t next = 0;
    ReaderShape shape;
    std::mt19937 rng;
    const CompressWork* work = nullptr;
    CompressRun* run = nullptr;
    const uint8_t* first_read = nullptr;
    const uint8_t* first_write = nullptr;
};

inline std::ptrdiff_t FromFirst(const uint8_t*& first, const uint8_t* buffer) {
    if (first == nullptr) first = buffer;
    return buffer - first;
}

inline std::ptrdiff_t OffsetInWork(const HarnessContext* ctx, const void* p) {
    return static_cast<const uint8_t*>(p) - reinterpret_cast<const uint8_t*>(ctx->work);
}

inline uint32_t HarnessRead(uint8_t* buffer, uint32_t* size, void* user_param) {
    auto* ctx = static_cast<HarnessContext*>(user_param);
    const uint32_t wanted = *size;
    const std::size_t left = ctx->input->size() - ctx->next;
    uint32_t n = wanted < left ? wanted : static_cast<uint32_t>(left);
    if (ctx->shape.piece != 0 && n > ctx->shape.piece) n = ctx->shape.piece;
    if (ctx->shape.seed != 0 && n > 1) n = std::uniform_int_distribution<uint32_t>(1, n)(ctx->rng);
    if (n > 0) std::memcpy(buffer, ctx->input->data() + ctx->next, n);
    ctx->next += n;
    const uint32_t count = n > 0 && n == wanted ? n + ctx->shape.overstate : n;
    ctx->run->calls.push_back(CallRecord{'R', OffsetInWork(ctx, buffer), wanted, count, false,
                                         FromFirst(ctx->first_read, buffer)});
    *size = 0xDEADBEEF;  // the compressor must not look at the word afterwards
    return count;
}

inline void HarnessWrite(uint8_t* buffer, uint32_t* size, void* user_param) {
    auto* ctx = static_cast<HarnessContext*>(user_param);
    const bool is_out_bytes = size == &ctx->work->out_bytes;
    ctx->run->calls.push_back(CallRecord{'W', OffsetInWork(ctx, buffer), *size, 0, is_out_bytes,
                                         FromFirst(ctx->first_write, buffer)});
    ctx->run->stream.insert(ctx->run->stream.end(), buffer, buffer + *size);
}

}  // namespace detail

inline CompressRun RunCompressor(CompressFunc compress, const std::vector<uint8_t>& input,
                                 uint32_t mode, uint32_t dict_size, ReaderShape shape = {},
                                 uint8_t garbage = 0xA5) {
    auto work = std::make_unique<CompressWork>();
    std::memset(work.get(), garbage, sizeof(CompressWork));
    CompressRun run;
    detail::HarnessContext ctx;
    ctx.input = &input;
    ctx.shape = shape;
    ctx.rng.seed(shape.seed);
    ctx.work = work.get();
    ctx.run = &run;
    run.result =
        compress(detail::HarnessRead, detail::HarnessWrite, work.get(), &ctx, &mode, &dict_size);
    return run;
}

inline CompressRun RunCompress(const std::vector<uint8_t>& input, uint32_t mode, uint32_t dict_size,
                               ReaderShape shape = {}) {
    return RunCompressor(CompressStream, input, mode, dict_size, shape);
}

inline std::vector<uint8_t> Bytes(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

inline uint32_t DictBits(uint32_t dict_size) {
    return dict_size == 1024 ? 4 : dict_size == 2048 ? 5 : 6;
}

// Offset of the block buffer in the work area: window + S + 516 + got.
inline std::ptrdiff_t BlockOffset(uint32_t dict_size, uint32_t got) {
    return static_cast<std::ptrdiff_t>(offsetof(CompressWork, window) + dict_size +
                                       COMPRESS_LOOKAHEAD + got);
}

inline std::ptrdiff_t OutBufferOffset() {
    return static_cast<std::ptrdiff_t>(offsetof(CompressWork, out_buffer));
}

}  // namespace brima::test
