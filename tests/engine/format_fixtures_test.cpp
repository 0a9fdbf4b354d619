// SPDX-License-Identifier: MIT
// The engine against the known streams in tests/format/fixtures, which a script of their own
// (tests/format/make_fixtures.py) writes from a second transcription of the format's code
// tables: a change to one code length or code value in the engine's tables shows up here even
// though compressor and decompressor would still agree with each other.
//
// Every fixture decodes to its bytes, handed out whole and a few bytes at a time; where the
// manifest says the compressor has no choice, compressing the bytes gives the stream exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "brima/engine/brima_engine.h"
#include "tests/engine/compress_harness.h"
#include "tests/engine/decompress_harness.h"
#include "tests/engine/memory_io.h"
#include "tests/engine/reference/decode_reference.h"

namespace brima::test {
namespace {

struct Fixture {
    std::string name;
    bool decode = false;
    bool compress = false;
    std::vector<uint8_t> stream;
    std::vector<uint8_t> raw;
};

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << path;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<Fixture> LoadFixtures() {
    const std::string dir = BRIMA_FORMAT_FIXTURES;
    std::ifstream manifest(dir + "/MANIFEST");
    std::vector<Fixture> fixtures;
    std::string line;
    while (std::getline(manifest, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        Fixture f;
        std::string directions;
        words >> f.name >> directions;
        f.decode = directions.find("decode") != std::string::npos;
        f.compress = directions.find("compress") != std::string::npos;
        f.stream = ReadFile(dir + "/" + f.name + ".stream");
        f.raw = ReadFile(dir + "/" + f.name + ".raw");
        fixtures.push_back(std::move(f));
    }
    return fixtures;
}

TEST(FormatFixtures, ManifestListsEveryKindOfFixture) {
    const std::vector<Fixture> fixtures = LoadFixtures();
    std::size_t decode = 0;
    std::size_t compress = 0;
    for (const Fixture& f : fixtures) {
        decode += f.decode;
        compress += f.compress;
        EXPECT_GE(f.stream.size(), 4u) << f.name;
    }
    EXPECT_GE(decode, 9u);
    EXPECT_GE(compress, 9u);
}

TEST(FormatFixtures, EveryDecodeFixtureGivesItsBytes) {
    for (const Fixture& f : LoadFixtures()) {
        if (!f.decode) continue;
        SCOPED_TRACE(f.name);
        for (const IoPlan& plan : {IoPlan{}, IoPlan{{5}, 3}}) {
            const DecompressRun run = RunDecompress(&DecompressStream, f.stream, plan);
            EXPECT_EQ(run.result, RESULT_OK);
            EXPECT_TRUE(run.output == f.raw) << "engine, pieces of " << plan.rest;
        }
        const reference::Decoding ref = reference::Decode(f.stream);
        EXPECT_EQ(ref.result, RESULT_OK);
        EXPECT_TRUE(ref.output == f.raw) << "reference decoder";
    }
}

TEST(FormatFixtures, CompressingAForcedFixtureGivesItsStream) {
    for (const Fixture& f : LoadFixtures()) {
        if (!f.compress) continue;
        SCOPED_TRACE(f.name);
        const uint32_t mode = f.stream[0];
        const uint32_t dict_size = 1u << (f.stream[1] + 6);
        const CompressRun run = RunCompress(f.raw, mode, dict_size);
        EXPECT_EQ(run.result, RESULT_OK);
        EXPECT_TRUE(run.stream == f.stream);
    }
}

// Every level's stream of every fixture's bytes (every literal, every length group, every
// distance code) restores through the engine's decompressor and the reference decoder.
TEST(FormatFixtures, EveryLevelsStreamOfEachFixturesBytesRestores) {
    for (const Fixture& f : LoadFixtures()) {
        const uint32_t mode = f.stream[0];
        const uint32_t dict_size = 1u << (f.stream[1] + 6);
        for (uint32_t level = LEVEL_LOWEST; level <= LEVEL_HIGHEST; ++level) {
            SCOPED_TRACE(f.name + " level " + std::to_string(level));
            MemoryIo io;
            io.input = &f.raw;
            ASSERT_EQ(
                CompressStreamAtLevel(ReadInput, WriteOutput, &io, &mode, &dict_size, level, 1),
                RESULT_OK);
            const DecompressRun run = RunDecompress(&DecompressStream, io.output, IoPlan{});
            EXPECT_EQ(run.result, RESULT_OK);
            EXPECT_TRUE(run.output == f.raw) << "engine";
            const reference::Decoding ref = reference::Decode(io.output);
            EXPECT_EQ(ref.result, RESULT_OK);
            EXPECT_TRUE(ref.output == f.raw) << "reference decoder";
        }
    }
}

}  // namespace
}  // namespace brima::test
