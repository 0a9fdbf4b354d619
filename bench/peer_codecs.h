// SPDX-License-Identifier: MIT
// The alternatives we measure beside our engine, through their public APIs: libdeflate's and
// zlib's deflate and inflate (raw streams, as our stream carries no checksum either) and
// crc32, LZ4's default compressor and safe decompressor, zstd's one-shot compressor and
// decompressor. libdeflate's compressors and decompressor are allocated once and reused, as a
// program that makes many calls would.
// Each call writes into a caller's buffer that only grows and returns the bytes produced,
// 0 on failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace bench {

std::size_t LibdeflateCompress(std::span<const uint8_t> input, int level,
                               std::vector<uint8_t>* buffer);
std::size_t LibdeflateDecompress(std::span<const uint8_t> stream, std::size_t restored_size,
                                 std::vector<uint8_t>* buffer);
uint32_t LibdeflateCrc32(std::span<const uint8_t> input);

std::size_t DeflateRaw(std::span<const uint8_t> input, int level, std::vector<uint8_t>* buffer);
std::size_t InflateRaw(std::span<const uint8_t> stream, std::size_t restored_size,
                       std::vector<uint8_t>* buffer);
uint32_t ZlibCrc32(std::span<const uint8_t> input);

std::size_t Lz4Compress(std::span<const uint8_t> input, std::vector<uint8_t>* buffer);
std::size_t Lz4Decompress(std::span<const uint8_t> stream, std::size_t restored_size,
                          std::vector<uint8_t>* buffer);

std::size_t ZstdCompress(std::span<const uint8_t> input, int level, std::vector<uint8_t>* buffer);
std::size_t ZstdDecompress(std::span<const uint8_t> stream, std::size_t restored_size,
                           std::vector<uint8_t>* buffer);

// "libdeflate 1.14, zlib 1.2.13, LZ4 1.9.4, zstd 1.5.4": the versions linked.
std::string PeerVersions();

}  // namespace bench
