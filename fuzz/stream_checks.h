// SPDX-License-Identifier: MIT
// The checks the compressor targets of the optimal parse and the fast levels share: their
// structured input, and the restoring of a stream by both decoders with every copy one the
// format carries.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "brima/engine/brima_engine.h"
#include "fuzz/fuzz_check.h"
#include "tests/engine/reference/decode_reference.h"

namespace brima::fuzz {

// The data grown into a structured input: copies of it, each with a few bytes changed, and
// between them runs of one byte, up to 2100 bytes times a power of 2 from 1 to
// 2 to the power of `largest_shift`.
inline std::vector<uint8_t> Structured(const uint8_t* bytes, std::size_t size,
                                       unsigned largest_shift) {
    std::vector<uint8_t> out(bytes, bytes + size);
    if (size == 0) return out;
    const std::size_t target = std::size_t{2100} << (bytes[0] % (largest_shift + 1));
    for (uint32_t round = 1; out.size() < target; ++round) {
        out.insert(out.end(), round * 37 % 700, static_cast<uint8_t>(bytes[round % size]));
        const std::size_t copy = out.size();
        out.insert(out.end(), bytes, bytes + size);
        for (std::size_t j = 0; j < 1 + size / 50; ++j)
            out[copy + (round * 131 + j * 977) % size] += static_cast<uint8_t>(round);
    }
    return out;
}

struct StreamReader {
    const std::vector<uint8_t>* stream = nullptr;
    std::size_t pos = 0;
    std::vector<uint8_t> output;
};

inline uint32_t ReadStream(uint8_t* buffer, uint32_t* size, void* user_param) {
    auto* r = static_cast<StreamReader*>(user_param);
    const std::size_t n = std::min<std::size_t>(*size, r->stream->size() - r->pos);
    if (n != 0) std::memcpy(buffer, r->stream->data() + r->pos, n);
    r->pos += n;
    return static_cast<uint32_t>(n);
}

inline void WriteRestored(uint8_t* buffer, uint32_t* size, void* user_param) {
    auto* r = static_cast<StreamReader*>(user_param);
    r->output.insert(r->output.end(), buffer, buffer + *size);
}

// The stream of non-empty data: DecompressStream and the reference decoder both restore the
// data exactly; the stream ends right after the end code with zero padding; every copy is one
// the format carries (length 2 to 518, distance 1 to reach, at most 256 for length 2) and
// none reaches before the first byte. `work` is DecompressStream's work area.
inline void CheckStreamRestores(const std::vector<uint8_t>& stream,
                                const std::vector<uint8_t>& data, uint32_t reach,
                                DecompressWork* work) {
    constexpr uint32_t MAX_COPY = 518;
    constexpr uint32_t MAX_SHORT_DISTANCE = 256;
    StreamReader reader;
    reader.stream = &stream;
    FUZZ_CHECK(DecompressStream(ReadStream, WriteRestored, work, &reader) == RESULT_OK);
    FUZZ_CHECK(reader.output == data);

    const reference::Decoding ref = reference::Decode(stream);
    FUZZ_CHECK(ref.result == RESULT_OK);
    FUZZ_CHECK(ref.output == data);
    FUZZ_CHECK(stream.size() - 2 == (ref.end_bit + 7) / 8);
    if (ref.end_bit % 8 != 0) FUZZ_CHECK((stream.back() >> (ref.end_bit % 8)) == 0);
    std::size_t produced = 0;
    for (const reference::DecodedToken& t : ref.tokens) {
        if (t.copy) {
            FUZZ_CHECK(t.length >= 2 && t.length <= MAX_COPY);
            FUZZ_CHECK(t.distance >= 1 && t.distance <= reach && t.distance <= produced);
            FUZZ_CHECK(t.length > 2 || t.distance <= MAX_SHORT_DISTANCE);
        }
        produced += t.length;
    }
}

}  // namespace brima::fuzz
