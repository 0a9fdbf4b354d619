// SPDX-License-Identifier: MIT
// libdeflate, zlib, LZ4 and zstd over memory.
#include "bench/peer_codecs.h"

#include <libdeflate.h>
#include <lz4.h>
#include <zlib.h>
#include <zstd.h>

#include <climits>
#include <map>
#include <memory>

namespace bench {
namespace {

// The sign picks raw deflate and the magnitude the window, 2^15 = 32768 bytes. DeflateRaw and
// InflateRaw must both use it: a stream written raw can't be read by an inflater that expects a
// zlib header.
constexpr int RAW_DEFLATE_WINDOW_BITS = -15;  // 32 KiB window, no zlib wrapper, no checksum
constexpr int DEFLATE_MEMORY_LEVEL = 8;       // zlib's default

// The vector's size serves as room, not as the length of a result, so callers must go by the count
// each codec returns. Never shrinking matters for timing: resize zero-fills new bytes, and a
// buffer that already fits skips that work. Growth may move the storage, so data() has to be read
// after this call.
void GrowTo(std::vector<uint8_t>* buffer, std::size_t size) {
    if (buffer->size() < size) buffer->resize(size);
}

// One compressor per level and one decompressor for the whole run (the benchmark is single
// threaded).
libdeflate_compressor* LibdeflateCompressor(int level) {
    using Owned = std::unique_ptr<libdeflate_compressor, void (*)(libdeflate_compressor*)>;
    // The map owns the compressors and callers only borrow the pointer. A null from a failed
    // allocation or an unsupported level is stored too, so later calls with that level get null
    // again without another attempt.
    static std::map<int, Owned> compressors;
    auto it = compressors.find(level);
    if (it == compressors.end())
        it = compressors
                 .emplace(level,
                          Owned(libdeflate_alloc_compressor(level), libdeflate_free_compressor))
                 .first;
    return it->second.get();
}

libdeflate_decompressor* LibdeflateDecompressor() {
    static const std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor*)>
        decompressor(libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
    return decompressor.get();
}

}  // namespace

std::size_t LibdeflateCompress(std::span<const uint8_t> input, int level,
                               std::vector<uint8_t>* buffer) {
    libdeflate_compressor* c = LibdeflateCompressor(level);
    // No compressor for this level becomes the usual 0, before the bound is asked for.
    if (c == nullptr) return 0;
    // With room for the worst case, incompressible input still fits; libdeflate returns 0 when the
    // output doesn't fit.
    GrowTo(buffer, libdeflate_deflate_compress_bound(c, input.size()));
    return libdeflate_deflate_compress(c, input.data(), input.size(), buffer->data(),
                                       buffer->size());
}

std::size_t LibdeflateDecompress(std::span<const uint8_t> stream, std::size_t restored_size,
                                 std::vector<uint8_t>* buffer) {
    libdeflate_decompressor* d = LibdeflateDecompressor();
    if (d == nullptr) return 0;
    GrowTo(buffer, restored_size);
    // Passing a place for the actual size lets libdeflate accept a stream that restores to fewer
    // than restored_size bytes. With a null pointer there it would demand exactly that many.
    std::size_t produced = 0;
    const libdeflate_result rc = libdeflate_deflate_decompress(
        d, stream.data(), stream.size(), buffer->data(), restored_size, &produced);
    // A stream that restores to nothing also gives 0, the same value as a failure.
    return rc == LIBDEFLATE_SUCCESS ? produced : 0;
}

// Starts from 0, as ZlibCrc32 does, so the two results can be compared directly.
uint32_t LibdeflateCrc32(std::span<const uint8_t> input) {
    return libdeflate_crc32(0, input.data(), input.size());
}

std::size_t DeflateRaw(std::span<const uint8_t> input, int level, std::vector<uint8_t>* buffer) {
    z_stream z{};
    if (deflateInit2(&z, level, Z_DEFLATED, RAW_DEFLATE_WINDOW_BITS, DEFLATE_MEMORY_LEVEL,
                     Z_DEFAULT_STRATEGY) != Z_OK)
        return 0;
    // deflateBound depends on the window and memory level, so it is asked after deflateInit2. With
    // that much room a single deflate call can finish the stream.
    GrowTo(buffer, deflateBound(&z, static_cast<uLong>(input.size())));
    // zlib counts available bytes in a 32-bit uInt. An input of 4294967296 bytes would be cast to
    // 0, so such sizes return 0 instead. The whole buffer is tested, including room left by an
    // earlier, larger call. The stream is initialised by now, so this exit has to release it.
    if (input.size() > UINT_MAX || buffer->size() > UINT_MAX) {
        deflateEnd(&z);
        return 0;
    }
    // zlib's next_in is not const in its default declaration; deflate only reads through it.
    z.next_in = const_cast<Bytef*>(input.data());
    z.avail_in = static_cast<uInt>(input.size());
    z.next_out = buffer->data();
    z.avail_out = static_cast<uInt>(buffer->size());
    const int rc = deflate(&z, Z_FINISH);
    const std::size_t produced = z.total_out;
    deflateEnd(&z);
    // Z_STREAM_END alone means the final block was written out; Z_OK here would mean the output
    // ran out of room.
    return rc == Z_STREAM_END ? produced : 0;
}

std::size_t InflateRaw(std::span<const uint8_t> stream, std::size_t restored_size,
                       std::vector<uint8_t>* buffer) {
    z_stream z{};
    if (inflateInit2(&z, RAW_DEFLATE_WINDOW_BITS) != Z_OK) return 0;
    GrowTo(buffer, restored_size);
    // The same uInt limit as in DeflateRaw, again with the state released on the way out.
    if (stream.size() > UINT_MAX || buffer->size() > UINT_MAX) {
        inflateEnd(&z);
        return 0;
    }
    z.next_in = const_cast<Bytef*>(stream.data());
    z.avail_in = static_cast<uInt>(stream.size());
    z.next_out = buffer->data();
    z.avail_out = static_cast<uInt>(buffer->size());
    const int rc = inflate(&z, Z_FINISH);
    const std::size_t produced = z.total_out;
    inflateEnd(&z);
    // A truncated stream stops without Z_STREAM_END, so its partial output counts as a failure.
    return rc == Z_STREAM_END ? produced : 0;
}

uint32_t ZlibCrc32(std::span<const uint8_t> input) {
    // crc32_z takes a size_t length, so this needs no uInt limit like the one in DeflateRaw.
    return static_cast<uint32_t>(crc32_z(0, input.data(), input.size()));
}

std::size_t Lz4Compress(std::span<const uint8_t> input, std::vector<uint8_t>* buffer) {
    // LZ4 sizes are ints, and LZ4_MAX_INPUT_SIZE lies below INT_MAX, so the cast after this check
    // can't overflow.
    if (input.size() > static_cast<std::size_t>(LZ4_MAX_INPUT_SIZE)) return 0;
    const int in_size = static_cast<int>(input.size());
    GrowTo(buffer, static_cast<std::size_t>(LZ4_compressBound(in_size)));
    const int n = LZ4_compress_default(reinterpret_cast<const char*>(input.data()),
                                       reinterpret_cast<char*>(buffer->data()), in_size,
                                       static_cast<int>(buffer->size()));
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

std::size_t Lz4Decompress(std::span<const uint8_t> stream, std::size_t restored_size,
                          std::vector<uint8_t>* buffer) {
    if (stream.size() > INT_MAX || restored_size > INT_MAX) return 0;
    GrowTo(buffer, restored_size);
    const int n = LZ4_decompress_safe(
        reinterpret_cast<const char*>(stream.data()), reinterpret_cast<char*>(buffer->data()),
        static_cast<int>(stream.size()), static_cast<int>(restored_size));
    // LZ4 reports malformed input or too little room as a negative number, which would turn into a
    // huge size if cast unchecked.
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

std::size_t ZstdCompress(std::span<const uint8_t> input, int level, std::vector<uint8_t>* buffer) {
    GrowTo(buffer, ZSTD_compressBound(input.size()));
    const std::size_t n =
        ZSTD_compress(buffer->data(), buffer->size(), input.data(), input.size(), level);
    // zstd returns its errors as very large size_t values, so n is a length only after
    // ZSTD_isError has ruled them out.
    return ZSTD_isError(n) ? 0 : n;
}

std::size_t ZstdDecompress(std::span<const uint8_t> stream, std::size_t restored_size,
                           std::vector<uint8_t>* buffer) {
    GrowTo(buffer, restored_size);
    const std::size_t n =
        ZSTD_decompress(buffer->data(), restored_size, stream.data(), stream.size());
    return ZSTD_isError(n) ? 0 : n;
}

std::string PeerVersions() {
    return std::string("libdeflate ") + LIBDEFLATE_VERSION_STRING + ", zlib " + zlibVersion() +
           ", LZ4 " + LZ4_versionString() + ", zstd " + ZSTD_versionString();
}

}  // namespace bench
