// SPDX-License-Identifier: MIT
// Engine callbacks over memory.
#include "bench/memory_callbacks.h"

#include <algorithm>
#include <cstring>

namespace bench {

uint32_t ReadFromMemory(uint8_t* buffer, uint32_t* size, void* streams) {
    auto* s = static_cast<MemoryStreams*>(streams);
    // Compared as size_t, so a rest beyond 4 GiB is not cut; n never exceeds *size, and is 0 once
    // the input is used up.
    const std::size_t n = std::min<std::size_t>(*size, s->input.size() - s->input_pos);
    std::memcpy(buffer, s->input.data() + s->input_pos, n);
    s->input_pos += n;
    return static_cast<uint32_t>(n);
}

void WriteToMemory(uint8_t* buffer, uint32_t* size, void* streams) {
    auto* s = static_cast<MemoryStreams*>(streams);
    // Doubling keeps many small appends cheap; the max covers a larger write: size 100, 90
    // written, 300 more gives 390, not 200.
    if (s->output_size + *size > s->output->size())
        s->output->resize(std::max(s->output->size() * 2, s->output_size + *size));
    std::memcpy(s->output->data() + s->output_size, buffer, *size);
    s->output_size += *size;
}

}  // namespace bench
