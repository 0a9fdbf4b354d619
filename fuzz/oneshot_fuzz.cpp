// libbrimaengine's one-shot calls on any input: a stream of any bytes, restored into a buffer
// of any capacity, answers a result number of the header and never writes past the buffer;
// and any data, compressed into a buffer of its bound, restores to itself, while one byte
// less than its stream's length is reported as too small.
//
// Input layout: byte 0 chooses the call and its settings, byte 1 the capacity, the rest is
// the stream or the data.
#include <brimaengine.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_check.h"

namespace {

void RestoreAnyStream(const uint8_t* stream, size_t size, size_t capacity) {
    std::vector<uint8_t> out(capacity + 16, 0xEE);  // 16 guard bytes behind the capacity
    size_t out_size = 0;
    const int result = brima_decompress(stream, size, out.data(), capacity, &out_size, nullptr);
    FUZZ_CHECK(result >= BRIMA_OK && result <= BRIMA_OUTPUT_TOO_SMALL);
    FUZZ_CHECK(out_size <= capacity);
    for (size_t i = capacity; i < out.size(); ++i) FUZZ_CHECK(out[i] == 0xEE);
}

void RoundTrip(const uint8_t* data, size_t size, unsigned mode, unsigned dictionary) {
    const size_t bound = brima_compress_bound(size, mode);
    std::vector<uint8_t> stream(bound);
    size_t stream_size = 0;
    FUZZ_CHECK(brima_compress(data, size, stream.data(), bound, &stream_size, mode, dictionary,
                              nullptr) == BRIMA_OK);
    FUZZ_CHECK(stream_size <= bound);
    std::vector<uint8_t> restored(size + 1);
    size_t restored_size = 0;
    FUZZ_CHECK(brima_decompress(stream.data(), stream_size, restored.data(), restored.size(),
                                &restored_size, nullptr) == BRIMA_OK);
    FUZZ_CHECK(restored_size == size && std::memcmp(restored.data(), data, size) == 0);
    size_t unused = 0;
    FUZZ_CHECK(brima_compress(data, size, stream.data(), stream_size - 1, &unused, mode,
                              dictionary, nullptr) == BRIMA_OUTPUT_TOO_SMALL);
    if (size > 0) {
        FUZZ_CHECK(brima_decompress(stream.data(), stream_size, restored.data(), size - 1,
                                    &restored_size, nullptr) == BRIMA_OUTPUT_TOO_SMALL);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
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
