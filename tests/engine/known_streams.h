// SPDX-License-Identifier: MIT
// Test-only: the small streams the format's description gives byte for byte, with the input
// each one holds and the mode and dictionary size that write it. Both halves of the engine are
// held to them (compress_test, decompress_test).
#pragma once

#include <cstdint>
#include <vector>

#include "brima/engine/brima_engine.h"

namespace brima::test {

struct KnownStream {
    const char* name;
    std::vector<uint8_t> data;
    uint32_t mode;
    uint32_t dict_size;
    std::vector<uint8_t> stream;
};

inline const std::vector<KnownStream>& KnownStreams() {
    static const std::vector<KnownStream> streams = {
        {"a binary 4096", {'a'}, MODE_BINARY, 4096, {0x00, 0x06, 0xC2, 0x02, 0xFE, 0x01}},
        {"A binary 4096", {'A'}, MODE_BINARY, 4096, {0x00, 0x06, 0x82, 0x02, 0xFE, 0x01}},
        {"a text 1024 (a 5-bit literal code)",
         {'a'},
         MODE_TEXT,
         1024,
         {0x01, 0x04, 0x4E, 0xC0, 0x3F}},
        {"ten a binary 4096 (two literals, a copy of 8 at distance 2)",
         std::vector<uint8_t>(10, 'a'),
         MODE_BINARY,
         4096,
         {0x00, 0x06, 0xC2, 0x84, 0xE5, 0x83, 0x80, 0x7F}},
    };
    return streams;
}

}  // namespace brima::test
