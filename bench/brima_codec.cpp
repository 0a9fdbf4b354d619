// Our engine and CRC over memory.
#include "bench/brima_codec.h"

#include "bench/memory_callbacks.h"
#include "brima/functions/crc32.h"

namespace bench {

std::size_t BrimaCompress(std::span<const uint8_t> input, uint32_t mode, uint32_t dict_size,
                          BrimaWorkAreas* work, std::vector<uint8_t>* buffer) {
    MemoryStreams streams;
    streams.input = input;
    streams.output = buffer;
    const uint32_t rc = brima::CompressStream(ReadFromMemory, WriteToMemory, work->compress.get(),
                                              &streams, &mode, &dict_size);
    return rc == brima::RESULT_OK ? streams.output_size : 0;
}

std::size_t BrimaDecompress(std::span<const uint8_t> stream, BrimaWorkAreas* work,
                            std::vector<uint8_t>* buffer) {
    MemoryStreams streams;
    streams.input = stream;
    streams.output = buffer;
    const uint32_t rc = brima::DecompressStream(ReadFromMemory, WriteToMemory,
                                                work->decompress.get(), &streams);
    return rc == brima::RESULT_OK ? streams.output_size : 0;
}

uint32_t BrimaCrc32(std::span<const uint8_t> input) {
    return ~brima::Crc32Update(input.data(), input.size(), brima::CRC32_START);
}

}  // namespace bench
