// SPDX-License-Identifier: MIT
// libbrimaengine's one-shot calls on any input: a stream of any bytes, restored into a buffer
// of any capacity, answers a result number of the header and never reads or writes past a
// buffer; and any data, compressed into a buffer of its bound, restores to itself into a
// buffer of exactly its size, while one byte less than its stream's length (or than its own)
// is reported as too small.
//
// Input layout: byte 0 chooses the call and its settings, byte 1 the capacity, the rest is
// the stream or the data.
#include <brimaengine.h>

#include <cstdint>
#include <cstring>
#include <memory>

#include "fuzz/fuzz_check.h"
#include "tests/common/guarded_buffer.h"

namespace {

using brima::test::GuardedBuffer;
using brima::test::GuardedTail;

// Every buffer a call is given ends at a protected page, so a read or a write one byte past
// its size stops the run. Mapped once and kept across runs.
std::unique_ptr<GuardedBuffer> input_area;
std::unique_ptr<GuardedBuffer> stream_area;
std::unique_ptr<GuardedBuffer> output_area;

void RestoreAnyStream(const uint8_t* data, size_t size, size_t capacity) {
    const uint8_t* const stream = input_area->Hold(data, size);
    uint8_t* const out = GuardedTail(output_area, capacity);
    size_t out_size = 0;
    const int result = brima_decompress(stream, size, out, capacity, &out_size, nullptr);
    FUZZ_CHECK(result >= BRIMA_OK && result <= BRIMA_OUTPUT_TOO_SMALL);
    FUZZ_CHECK(out_size <= capacity);
}

void RoundTrip(const uint8_t* data_in, size_t size, unsigned mode, unsigned dictionary) {
    const uint8_t* const data = input_area->Hold(data_in, size);
    const size_t bound = brima_compress_bound(size, mode);
    uint8_t* const stream = GuardedTail(stream_area, bound);
    size_t stream_size = 0;
    FUZZ_CHECK(brima_compress(data, size, stream, bound, &stream_size, mode, dictionary, nullptr) ==
               BRIMA_OK);
    FUZZ_CHECK(stream_size <= bound);
    // The stream moved to end at the page, then restored into exactly its size, and into one
    // byte less.
    uint8_t* const exact = GuardedTail(stream_area, stream_size);
    std::memmove(exact, stream, stream_size);
    uint8_t* const restored = GuardedTail(output_area, size);
    size_t restored_size = 0;
    FUZZ_CHECK(brima_decompress(exact, stream_size, restored, size, &restored_size, nullptr) ==
               BRIMA_OK);
    FUZZ_CHECK(restored_size == size && std::memcmp(restored, data, size) == 0);
    size_t unused = 0;
    FUZZ_CHECK(brima_compress(data, size, GuardedTail(output_area, stream_size - 1),
                              stream_size - 1, &unused, mode, dictionary,
                              nullptr) == BRIMA_OUTPUT_TOO_SMALL);
    if (size > 0) {
        FUZZ_CHECK(brima_decompress(exact, stream_size, GuardedTail(output_area, size - 1),
                                    size - 1, &restored_size, nullptr) == BRIMA_OUTPUT_TOO_SMALL);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    GuardedTail(input_area, size);  // room for the whole input
    const uint8_t choice = data[0];
    const size_t capacity = static_cast<size_t>(data[1]) * 97;
    if (choice & 1) {
        RestoreAnyStream(data + 2, size - 2, capacity);
    } else {
        static constexpr unsigned DICTIONARIES[] = {1024, 2048, 4096, 4096};
        RoundTrip(data + 2, size - 2, (choice >> 1) & 1, DICTIONARIES[(choice >> 2) & 3]);
    }
    return 0;
}
