// SPDX-License-Identifier: MIT
// The C library's streaming calls, work areas, CRC, version and result texts: thin wrappers
// that hand the caller's values to the engine unchanged, so that a program linking
// libbrimaengine writes exactly the streams of the REXX functions and the command.
//
// The opaque work-area types of the C header are the engine's own work areas, whose layouts
// only the engine knows; a caller that supplies the memory gives brima_*_work_size bytes,
// which is their size.
#include "brima/library/brimaengine.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "brima/engine/brima_engine.h"
#include "brima/crc32/crc32.h"

// The engine's codes are the first result numbers of the C header, and its callbacks have the
// same form, so both pass through without translation.
static_assert(BRIMA_OK == brima::RESULT_OK);
static_assert(BRIMA_BAD_DICTIONARY_SIZE == brima::RESULT_BAD_DICTIONARY_SIZE);
static_assert(BRIMA_BAD_MODE == brima::RESULT_BAD_MODE);
static_assert(BRIMA_SHORT_INPUT == brima::RESULT_SHORT_INPUT);
static_assert(BRIMA_TRUNCATED == brima::RESULT_TRUNCATED);
static_assert(BRIMA_MODE_BINARY == brima::MODE_BINARY && BRIMA_MODE_TEXT == brima::MODE_TEXT);
static_assert(BRIMA_MODE_AUTO == brima::BEST_MODE_AUTO);
static_assert(BRIMA_DICTIONARY_AUTO == brima::BEST_DICT_AUTO);
static_assert(BRIMA_LEVEL_FASTEST == brima::LEVEL_LOWEST &&
              BRIMA_LEVEL_DEFAULT == brima::LEVEL_DEFAULT &&
              BRIMA_LEVEL_BEST == brima::LEVEL_HIGHEST);
static_assert(std::is_same_v<brima_read_fn, brima::ReadFunc>);
static_assert(std::is_same_v<brima_write_fn, brima::WriteFunc>);

#define BRIMA_STRINGIFY2(x) #x
#define BRIMA_STRINGIFY(x) BRIMA_STRINGIFY2(x)
#define BRIMA_VERSION_TEXT               \
    BRIMA_STRINGIFY(BRIMA_VERSION_MAJOR) \
    "." BRIMA_STRINGIFY(BRIMA_VERSION_MINOR) "." BRIMA_STRINGIFY(BRIMA_VERSION_PATCH)
// The header's version is the project's (CMake passes it in), so the two cannot drift apart.
static_assert(std::string_view(BRIMA_VERSION_TEXT) == BRIMA_PROJECT_VERSION);

namespace {

struct ResultText {
    int result;
    const char* text;
};

constexpr ResultText RESULT_TEXTS[] = {
    {BRIMA_OK, "success"},
    {BRIMA_BAD_DICTIONARY_SIZE, "bad dictionary size"},
    {BRIMA_BAD_MODE, "bad literal mode"},
    {BRIMA_SHORT_INPUT, "input too short to hold a stream"},
    {BRIMA_TRUNCATED, "stream truncated before its end code"},
    {BRIMA_OUTPUT_TOO_SMALL, "output buffer too small"},
    {BRIMA_BAD_HEADER, "not a CRC header of this format"},
    {BRIMA_CRC_MISMATCH, "CRC mismatch: the data is damaged"},
    {BRIMA_NO_MEMORY, "out of memory for a work area"},
    {BRIMA_BAD_ARGUMENT, "null pointer argument"},
    {BRIMA_OVERLAPPING_BUFFERS, "input and output buffers overlap"},
    {BRIMA_BAD_LEVEL, "compression level not from 1 to 9"},
};

// The engine takes a first read of fewer than SHORTEST_STREAM bytes for an input too short to
// hold a stream, while a caller's read function may store fewer than asked (a pipe's read
// does): the first read is made of as many calls as it takes to get them, or to the end.
// The engine hands its one user parameter to both functions, so the writes pass through too.
struct FirstReadFill {
    brima_read_fn read;
    brima_write_fn write;
    void* user;
    bool first_done;
};

void WritePassing(uint8_t* buffer, uint32_t* size, void* param) {
    auto* fill = static_cast<FirstReadFill*>(param);
    fill->write(buffer, size, fill->user);
}

uint32_t ReadFillingFirst(uint8_t* buffer, uint32_t* size, void* param) {
    auto* fill = static_cast<FirstReadFill*>(param);
    if (fill->first_done) return fill->read(buffer, size, fill->user);
    fill->first_done = true;
    const uint32_t want = *size;
    uint32_t got = 0;
    while (got < brima::SHORTEST_STREAM && got < want) {
        uint32_t room = want - got;
        const uint32_t stored = fill->read(buffer + got, &room, fill->user);
        if (stored == 0) break;
        got += std::min(stored, want - got);
    }
    return got;
}

template <typename Work>
Work* CreateWork(size_t size) {
    return static_cast<Work*>(std::malloc(size));
}

brima::CompressWork* EngineWork(brima_compress_work* work) {
    return reinterpret_cast<brima::CompressWork*>(work);
}
brima::DecompressWork* EngineWork(brima_decompress_work* work) {
    return reinterpret_cast<brima::DecompressWork*>(work);
}
brima::CompressBestWork* EngineWork(brima_best_work* work) {
    return reinterpret_cast<brima::CompressBestWork*>(work);
}

}  // namespace

extern "C" {

const char* brima_version(void) { return BRIMA_VERSION_TEXT; }

unsigned brima_version_number(void) {
    return 10000u * BRIMA_VERSION_MAJOR + 100u * BRIMA_VERSION_MINOR + BRIMA_VERSION_PATCH;
}

const char* brima_result_text(int result) {
    for (const ResultText& entry : RESULT_TEXTS) {
        if (entry.result == result) return entry.text;
    }
    return "unknown result";
}

size_t brima_compress_work_size(void) { return brima::CompressWorkSize(); }
size_t brima_decompress_work_size(void) { return brima::DecompressWorkSize(); }
brima_compress_work* brima_compress_work_create(void) {
    return CreateWork<brima_compress_work>(brima::CompressWorkSize());
}
brima_decompress_work* brima_decompress_work_create(void) {
    return CreateWork<brima_decompress_work>(brima::DecompressWorkSize());
}
void brima_compress_work_free(brima_compress_work* work) { std::free(work); }
void brima_decompress_work_free(brima_decompress_work* work) { std::free(work); }
size_t brima_best_work_size(void) { return brima::CompressBestWorkSize(); }
brima_best_work* brima_best_work_create(void) {
    return CreateWork<brima_best_work>(brima::CompressBestWorkSize());
}
void brima_best_work_free(brima_best_work* work) { std::free(work); }

int brima_compress_stream(brima_read_fn read, brima_write_fn write, brima_compress_work* work,
                          void* user, unsigned mode, unsigned dictionary_size) {
    if (read == nullptr || write == nullptr || work == nullptr) return BRIMA_BAD_ARGUMENT;
    const uint32_t engine_mode = mode;
    const uint32_t engine_size = dictionary_size;
    return static_cast<int>(
        brima::CompressStream(read, write, EngineWork(work), user, &engine_mode, &engine_size));
}

int brima_compress_best_stream(brima_read_fn read, brima_write_fn write, brima_best_work* work,
                               void* user, unsigned mode, unsigned dictionary_size) {
    if (read == nullptr || write == nullptr || work == nullptr) return BRIMA_BAD_ARGUMENT;
    const uint32_t engine_mode = mode;
    const uint32_t engine_size = dictionary_size;
    return static_cast<int>(
        brima::CompressStreamBest(read, write, EngineWork(work), user, &engine_mode, &engine_size));
}

int brima_compress_stream_level(brima_read_fn read, brima_write_fn write, void* user, unsigned mode,
                                unsigned dictionary_size, int level) {
    if (read == nullptr || write == nullptr) return BRIMA_BAD_ARGUMENT;
    if (level < BRIMA_LEVEL_FASTEST || level > BRIMA_LEVEL_BEST) return BRIMA_BAD_LEVEL;
    const uint32_t engine_mode = mode;
    const uint32_t engine_size = dictionary_size;
    const uint32_t result = brima::CompressStreamAtLevel(
        read, write, user, &engine_mode, &engine_size, static_cast<uint32_t>(level), 1);
    return result == brima::LEVEL_NO_WORK_AREA ? BRIMA_NO_MEMORY : static_cast<int>(result);
}

int brima_decompress_stream(brima_read_fn read, brima_write_fn write, brima_decompress_work* work,
                            void* user) {
    if (read == nullptr || write == nullptr || work == nullptr) return BRIMA_BAD_ARGUMENT;
    FirstReadFill fill{read, write, user, false};
    return static_cast<int>(
        brima::DecompressStream(ReadFillingFirst, WritePassing, EngineWork(work), &fill));
}

int brima_decompress_stream_parallel(brima_read_fn read, brima_write_fn write,
                                     brima_decompress_work* work, void* user, unsigned threads) {
    if (read == nullptr || write == nullptr || work == nullptr) return BRIMA_BAD_ARGUMENT;
    FirstReadFill fill{read, write, user, false};  // as the one-thread call reads
    return static_cast<int>(brima::DecompressStreamParallel(ReadFillingFirst, WritePassing,
                                                            EngineWork(work), &fill, threads));
}

uint32_t brima_crc32(uint32_t crc, const void* data, size_t size) {
    if (data == nullptr) return crc;
    return ~brima::Crc32Update(static_cast<const uint8_t*>(data), size, ~crc);
}

}  // extern "C"
