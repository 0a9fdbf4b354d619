// SPDX-License-Identifier: MIT
// Test-only reference decoder of the compressed stream: what a stream stands for, read one bit
// at a time from the format's description, with code tables of its own. The engine tests and
// the fuzz targets hold DecompressStream against it; it shares nothing with the engine but the
// public header (result codes and modes).
//
// Besides the output and the result it reports every token and how many input bytes the
// decoder has looked at after each one, so a test can tell when the engine's reads are due.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "brima/engine/brima_engine.h"

namespace brima::reference {

struct DecodedToken {
    bool copy = false;
    uint8_t literal = 0;         // a literal's byte
    uint32_t length = 1;         // a copy's length (1 for a literal)
    uint32_t distance = 0;       // a copy's distance, bytes back (0 for a literal)
    std::size_t first_bit = 0;   // where its flag bit lies in the bit stream
    std::size_t bytes_seen = 0;  // input bytes looked at once the token is decoded
};

struct Decoding {
    uint32_t result = RESULT_OK;
    std::vector<uint8_t> output;  // bytes from before the first output byte read as 0
    std::vector<DecodedToken> tokens;
    std::size_t end_bit = 0;       // RESULT_OK: the bit just past the end code
    std::size_t bytes_wanted = 0;  // input bytes the decoder asks for in all; above the input's
                                   // size when it ran out (or looked past the end code's end)
};

// Decodes `size` bytes of which the first read hands out `first_read` (a first read of fewer
// than 4 bytes is RESULT_SHORT_INPUT, however much input follows).
Decoding Decode(const uint8_t* data, std::size_t size, std::size_t first_read);

inline Decoding Decode(const std::vector<uint8_t>& input) {
    return Decode(input.data(), input.size(), input.size());
}

}  // namespace brima::reference
