// SPDX-License-Identifier: MIT
// Test-only read and write functions over memory for the engine's calls: the input handed out
// up to `piece` bytes a read (0: as many as wanted), the stream collected, and every call's
// size word kept, so tests can check the shapes of the reads and writes as well as the bytes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace brima::test {

struct MemoryIo {
    const std::vector<uint8_t>* input = nullptr;
    std::size_t pos = 0;
    uint32_t piece = 0;  // bytes per read at most (0: as many as wanted)
    bool ended = false;
    bool read_after_end = false;  // a read came after one that returned 0
    std::vector<uint32_t> read_wants;
    std::vector<uint32_t> write_sizes;
    std::vector<uint8_t> output;
};

inline uint32_t ReadInput(uint8_t* buffer, uint32_t* size, void* user) {
    auto* io = static_cast<MemoryIo*>(user);
    if (io->ended) io->read_after_end = true;
    io->read_wants.push_back(*size);
    std::size_t n = std::min<std::size_t>(*size, io->input->size() - io->pos);
    if (io->piece != 0) n = std::min<std::size_t>(n, io->piece);
    if (n != 0) std::memcpy(buffer, io->input->data() + io->pos, n);
    io->pos += n;
    if (n == 0) io->ended = true;
    return static_cast<uint32_t>(n);
}

inline void WriteOutput(uint8_t* buffer, uint32_t* size, void* user) {
    auto* io = static_cast<MemoryIo*>(user);
    io->write_sizes.push_back(*size);
    io->output.insert(io->output.end(), buffer, buffer + *size);
}

}  // namespace brima::test
