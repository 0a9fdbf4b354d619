// SPDX-License-Identifier: MIT
// Our engine and CRC over memory.
#include "bench/brima_codec.h"

#include <cstdio>

#include "bench/memory_callbacks.h"
#include "brima/crc32/crc32.h"
#include "brima/jobs/file_jobs.h"
#include "fileio/file.h"
#include "fileio/open.h"

namespace bench {

// Wraps our engine, file jobs and CRC in calls that return a byte count, with 0 standing for
// failure, so the benchmark can treat them like the peer codecs. The memory calls put a
// MemoryStreams between the caller's span and buffer and the engine's read and write callbacks;
// the file calls share BetweenFiles, which handles opening, measuring and closing around a job.
// The work areas and buffers belong to the caller and are reused from call to call, so one
// BrimaWorkAreas must not serve two calls at once.
std::size_t BrimaCompress(std::span<const uint8_t> input, uint32_t mode, uint32_t dict_size,
                          BrimaWorkAreas* work, std::vector<uint8_t>* buffer) {
    MemoryStreams streams;
    streams.input = input;
    streams.output = buffer;
    const uint32_t rc = brima::CompressStream(ReadFromMemory, WriteToMemory, work->compress.get(),
                                              &streams, &mode, &dict_size);
    return rc == brima::RESULT_OK ? streams.output_size : 0;
}

// Takes no work area, unlike BrimaCompress, so its time includes setting one up.
std::size_t BrimaCompressLevel(std::span<const uint8_t> input, uint32_t mode, uint32_t dict_size,
                               uint32_t level, std::vector<uint8_t>* buffer) {
    MemoryStreams streams;
    streams.input = input;
    streams.output = buffer;
    const uint32_t rc = brima::CompressStreamAtLevel(ReadFromMemory, WriteToMemory, &streams, &mode,
                                                     &dict_size, level, 1);
    return rc == brima::RESULT_OK ? streams.output_size : 0;
}

// The count comes from the stream state and not from the buffer's size, since a buffer reused from
// a larger result can be longer than what was restored.
std::size_t BrimaDecompress(std::span<const uint8_t> stream, BrimaWorkAreas* work,
                            std::vector<uint8_t>* buffer) {
    MemoryStreams streams;
    streams.input = stream;
    streams.output = buffer;
    const uint32_t rc =
        brima::DecompressStream(ReadFromMemory, WriteToMemory, work->decompress.get(), &streams);
    return rc == brima::RESULT_OK ? streams.output_size : 0;
}

namespace {

// Opens the source, runs the job (which opens the destination as the REXX functions have it
// do, with their stream buffers), closes both; the destination's size, or 0 on any failure.
template <typename Job>
std::size_t BetweenFiles(const std::string& source, const std::string& destination, Job job) {
    fileio::File in, out;
    if (fileio::OpenSource(source, &in) != 0) return 0;
    // The job receives the path together with a pointer to out and opens it itself, so out may
    // still be closed if the job gave up early.
    const bool ok = job(in.stream, brima::JobDestination{destination, &out});
    // The position after the last write is the file's size, and it can be asked only while the
    // stream is open, hence before Close.
    const long size = out.is_open() ? std::ftell(out.stream) : 0;
    // Closing writes out what is still buffered, so a full disk may show up only here; its result
    // therefore counts towards success.
    const bool closed = out.Close() == 0;
    // The test for size above 0 also covers the -1 that ftell returns on an error.
    return ok && closed && size > 0 ? static_cast<std::size_t>(size) : 0;
}

}  // namespace

std::size_t BrimaCompressFile(const std::string& source, const std::string& destination,
                              uint32_t mode, uint32_t dict_size) {
    return BetweenFiles(source, destination, [&](std::FILE* in, brima::JobDestination out) {
        const brima::CompressJobSettings settings{false, mode, dict_size};
        return brima::CompressFileJob(in, out, settings).result == brima::FileResult::Ok;
    });
}

std::size_t BrimaDecompressFile(const std::string& source, const std::string& destination) {
    return BetweenFiles(source, destination, [&](std::FILE* in, brima::JobDestination out) {
        return brima::DecompressFileJob(in, out, false).result == brima::FileResult::Ok;
    });
}

uint32_t BrimaCrc32(std::span<const uint8_t> input) {
    // Crc32Update works on the raw register, so the inversion belongs after the last byte and not
    // between partial updates.
    return ~brima::Crc32Update(input.data(), input.size(), brima::CRC32_START);
}

}  // namespace bench
