// SPDX-License-Identifier: MIT
// The compressor targets' data: the fuzz input's bytes as they are, or (when the target asks
// for it) repeated until they span several blocks, so that the index's sweeps, the window's
// slides and, for the parallel compressor, chunk starts are reached by inputs short enough to
// mutate well. Each copy gets a few bytes changed, so matches end inside the copies rather
// than running through all of them; a periodic input keeps its copies exact.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "brima/engine/brima_engine.h"

namespace brima::fuzz {

// A repeated input grows to a multiple of this: four blocks and a bit.
inline constexpr std::size_t REPEAT_UNIT = 4 * COMPRESS_INPUT_BLOCK + 700;
// Four units reach past the first sweep of the chain heads (at 48 KiB) and the wrap of the
// 16-bit positions (at 64 KiB). Longer inputs, which reach later sweeps, would cost a run
// several times as long; the engine's tests run them.
inline constexpr std::size_t UNITS_PAST_THE_WRAP = 4;

// rest[0] picks how many units (1 to most_units); periodic keeps every copy exact.
inline std::vector<uint8_t> RepeatedInput(const uint8_t* rest, std::size_t size, bool repeat,
                                          bool periodic, std::size_t most_units) {
    std::vector<uint8_t> data(rest, rest + size);
    if (!repeat || size == 0) return data;
    const std::size_t target = REPEAT_UNIT * (1 + rest[0] % most_units);
    const std::size_t changes = periodic ? 0 : 1 + size / 64;
    for (std::size_t k = 1; data.size() < target; ++k) {
        const std::size_t start = data.size();
        data.insert(data.end(), rest, rest + size);
        for (std::size_t j = 0; j < changes; ++j)
            data[start + (k * 7919 + j * 1021) % size] ^= static_cast<uint8_t>(k);
    }
    return data;
}

}  // namespace brima::fuzz
