// SPDX-License-Identifier: MIT
// How a fuzzed read function cuts its input: the fuzzer picks a short list of piece sizes,
// which the read function uses in turn, over and over, never handing out more than the
// engine asks for. The list is taken from the front of the fuzz input, so a mutation that
// changes only the cuts keeps the data and the other way round.
//
// A schedule byte of 0 means "as much as is asked for"; any other byte is the largest piece
// for that call. An empty list hands out whole requests.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace brima::fuzz {

// At most this many schedule bytes; the count comes from the low 4 bits of a control byte.
inline constexpr std::size_t MAX_SCHEDULE = 15;

struct PieceSchedule {
    const uint8_t* sizes = nullptr;
    std::size_t count = 0;
    std::size_t next = 0;

    // Largest piece for the next call when `wanted` bytes are asked for.
    uint32_t Piece(uint32_t wanted) {
        if (count == 0) return wanted;
        const uint8_t b = sizes[next];
        next = (next + 1) % count;
        return b == 0 ? wanted : std::min<uint32_t>(b, wanted);
    }
    // A read of `wanted` bytes served from `data` at `pos`: the next piece is copied into
    // `buffer` and `pos` moves past it. Returns its size, 0 once the data is used up.
    uint32_t HandOut(uint8_t* buffer, uint32_t wanted, const std::vector<uint8_t>& data,
                     std::size_t& pos) {
        const auto got =
            static_cast<uint32_t>(std::min<std::size_t>(Piece(wanted), data.size() - pos));
        if (got != 0) std::memcpy(buffer, data.data() + pos, got);
        pos += got;
        return got;
    }
    // The first piece the schedule will give, before any call.
    uint32_t FirstPiece(uint32_t wanted) const {
        if (count == 0 || sizes[0] == 0) return wanted;
        return std::min<uint32_t>(sizes[0], wanted);
    }
};

// Splits the front of a fuzz input: one control byte (its low 4 bits are the schedule
// length, the high 4 bits are left to the caller), then the schedule, then the rest.
struct FuzzInput {
    uint8_t control = 0;
    PieceSchedule schedule;
    const uint8_t* rest = nullptr;
    std::size_t rest_size = 0;
};

inline FuzzInput SplitFuzzInput(const uint8_t* data, std::size_t size) {
    FuzzInput in;
    if (size == 0) return in;
    in.control = data[0];
    const std::size_t n = std::min<std::size_t>(in.control & 0x0F, size - 1);
    in.schedule.sizes = data + 1;
    in.schedule.count = n;
    in.rest = data + 1 + n;
    in.rest_size = size - 1 - n;
    return in;
}

}  // namespace brima::fuzz
