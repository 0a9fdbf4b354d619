// SPDX-License-Identifier: MIT
// Our engine and CRC driven over memory, shaped like the peers in peer_codecs.h: each call
// writes into a caller's buffer that only grows and returns the bytes it produced, so every
// row of the table pays for the same things.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "brima/engine/brima_engine.h"

namespace bench {

// The work areas, allocated once for the whole run, as a REXX call allocates one per call.
struct BrimaWorkAreas {
    brima::WorkPtr<brima::CompressWork> compress{brima::CreateCompressWork()};
    brima::WorkPtr<brima::DecompressWork> decompress{brima::CreateDecompressWork()};
};

// CompressStream over input; the stream's size, or 0 when the engine returned an error.
std::size_t BrimaCompress(std::span<const uint8_t> input, uint32_t mode, uint32_t dict_size,
                          BrimaWorkAreas* work, std::vector<uint8_t>* buffer);
// CompressStreamAtLevel (levels 1 to 9, allocating the level's work area per call, as the
// command and the C library's level calls do); 0 on an error.
std::size_t BrimaCompressLevel(std::span<const uint8_t> input, uint32_t mode, uint32_t dict_size,
                               uint32_t level, std::vector<uint8_t>* buffer);
// DecompressStream over stream; the restored size, or 0 when the engine returned an error.
std::size_t BrimaDecompress(std::span<const uint8_t> stream, BrimaWorkAreas* work,
                            std::vector<uint8_t>* buffer);
// The file path: CompressFileJob / DecompressFileJob (the core of PKCompressFile and
// PKDecompressFile, without a header) from one file to another, opened and closed by the call.
// The bytes written to destination, or 0 when the job did not succeed.
std::size_t BrimaCompressFile(const std::string& source, const std::string& destination,
                              uint32_t mode, uint32_t dict_size);
std::size_t BrimaDecompressFile(const std::string& source, const std::string& destination);

// The CRC-32 as the file adapters compute it: register from 0xFFFFFFFF, inverted at the end.
uint32_t BrimaCrc32(std::span<const uint8_t> input);

}  // namespace bench
