// SPDX-License-Identifier: MIT
// The engine's read and write callbacks over memory, so the benchmark times the engine and
// not a file system: the source is a byte range, the sink a buffer that only grows, reused
// across repetitions so no repetition pays for fresh pages or zero-filling.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace bench {

struct MemoryStreams {
    std::span<const uint8_t> input;
    std::size_t input_pos = 0;
    std::vector<uint8_t>* output = nullptr;  // grows when a write would pass its end
    std::size_t output_size = 0;             // bytes written so far
};

// ReadFunc: copies up to *size bytes of the rest of input.
uint32_t ReadFromMemory(uint8_t* buffer, uint32_t* size, void* streams);
// WriteFunc: appends *size bytes behind what was written.
void WriteToMemory(uint8_t* buffer, uint32_t* size, void* streams);

}  // namespace bench
