// SPDX-License-Identifier: MIT
// Every path of the CRC-32 (byte-wise table, slicing-by-16, carry-less multiplication) against
// a bit-at-a-time reference built from the polynomial alone, so a wrong table, a wrong fold
// multiplier or a slip at a block boundary or a misaligned start shows up as a mismatch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "brima/crc32/crc32.h"
#include "brima/crc32/crc32_paths.h"

namespace brima {
namespace {

// The definition, one bit at a time, without any table.
uint32_t BitwiseCrc(const uint8_t* bytes, std::size_t count, uint32_t crc) {
    for (std::size_t i = 0; i < count; ++i) {
        crc ^= bytes[i];
        for (int k = 0; k < 8; ++k) crc = (crc & 1u) ? (crc >> 1) ^ CRC32_POLYNOMIAL : crc >> 1;
    }
    return crc;
}

using CrcPath = uint32_t (*)(const uint8_t*, std::size_t, uint32_t);

bool Always() { return true; }

struct PathCase {
    const char* name;
    CrcPath update;
    bool (*runnable)();  // whether this processor has what the path needs
};

void PrintTo(const PathCase& path, std::ostream* os) { *os << path.name; }

const PathCase PATHS[] = {
    {"table", Crc32UpdateByTable, Always},
    {"slicing", Crc32UpdateBySlicing, Always},
    {"folding", Crc32UpdateByFolding, Crc32FoldingAvailable},
    {"wide folding", Crc32UpdateByWideFolding, Crc32WideFoldingAvailable},
    {"chosen at run time", Crc32Update, Always},
};

std::vector<uint8_t> RandomBytes(std::size_t n, uint64_t seed) {
    std::mt19937_64 gen(seed);
    std::vector<uint8_t> out(n);
    for (auto& b : out) b = static_cast<uint8_t>(gen());
    return out;
}

// One instance per path; a path this processor cannot run is reported as skipped.
class Crc32Path : public ::testing::TestWithParam<PathCase> {
protected:
    void SetUp() override {
        if (!GetParam().runnable())
            GTEST_SKIP() << GetParam().name << ": this processor cannot run it";
    }
    uint32_t Update(const uint8_t* bytes, std::size_t count, uint32_t crc) const {
        return GetParam().update(bytes, count, crc);
    }
};

TEST_P(Crc32Path, CheckValueOfTheNineDigitsIsTheStandardOne) {
    const std::string digits = "123456789";
    const uint32_t crc =
        Update(reinterpret_cast<const uint8_t*>(digits.data()), digits.size(), CRC32_START);
    EXPECT_EQ(~crc, 0xCBF43926u);
}

TEST_P(Crc32Path, EmptyInputLeavesAnyRegisterAsItWas) {
    const uint8_t byte = 0x5A;
    for (uint32_t r : {CRC32_START, 0u, 0x12345678u, 0x80000001u}) {
        EXPECT_EQ(Update(nullptr, 0, r), r);
        EXPECT_EQ(Update(&byte, 0, r), r);
    }
}

TEST(Crc32Paths, TableMatchesThePolynomialBitByBit) {
    EXPECT_EQ(Crc32Table[0], 0u);
    EXPECT_EQ(Crc32Table[1], 0x77073096u);
    EXPECT_EQ(Crc32Table[128], 0xEDB88320u);
    for (uint32_t n = 0; n < 256; ++n) {
        const uint8_t b = static_cast<uint8_t>(n);
        EXPECT_EQ(Crc32Table[n], BitwiseCrc(&b, 1, 0)) << n;
    }
}

// Every length from 0 to 300 from every start offset within a 16-byte block: covers each
// path's thresholds (64 and 128 bytes), its whole-block loops and its tails, from aligned and
// misaligned starts.
TEST_P(Crc32Path, EveryShortLengthAtEveryAlignmentMatchesTheDefinition) {
    const auto data = RandomBytes(300 + 16, 1);
    for (std::size_t offset = 0; offset < 16; ++offset)
        for (std::size_t len = 0; len <= 300; ++len) {
            const uint32_t start = static_cast<uint32_t>(len * 0x9E3779B9u + offset);
            ASSERT_EQ(Update(data.data() + offset, len, start),
                      BitwiseCrc(data.data() + offset, len, start))
                << "offset " << offset << " length " << len;
        }
}

// Random lengths up to 70000 at random alignments with random starting registers.
TEST_P(Crc32Path, RandomLengthsAlignmentsAndRegistersMatchTheDefinition) {
    const auto data = RandomBytes(70000 + 64, 2);
    std::mt19937_64 gen(3);
    for (int i = 0; i < 300; ++i) {
        const std::size_t offset = gen() % 64;
        // Mostly lengths of a few blocks, some long enough for the wide loops to run many times.
        const std::size_t len = (i % 4 == 0) ? gen() % 70001 : gen() % 2049;
        const uint32_t start = static_cast<uint32_t>(gen());
        ASSERT_EQ(Update(data.data() + offset, len, start),
                  BitwiseCrc(data.data() + offset, len, start))
            << "offset " << offset << " length " << len << " start " << std::hex << start;
    }
}

// A running CRC carried across transfers of any sizes, as the adapters carry it, equals one
// update over the whole; a path that mishandled its entry or exit register would differ.
TEST_P(Crc32Path, RegisterCarriedAcrossPiecesEqualsOneUpdateOverTheWhole) {
    const auto data = RandomBytes(1 << 20, 4);
    const uint32_t whole = BitwiseCrc(data.data(), data.size(), CRC32_START);
    std::mt19937_64 gen(5);
    uint32_t crc = CRC32_START;
    std::size_t at = 0;
    while (at < data.size()) {
        const std::size_t piece = std::min<std::size_t>(data.size() - at, gen() % 9000);
        crc = Update(data.data() + at, piece, crc);
        at += piece;
    }
    EXPECT_EQ(crc, whole);
}

INSTANTIATE_TEST_SUITE_P(Paths, Crc32Path, ::testing::ValuesIn(PATHS),
                         [](const ::testing::TestParamInfo<PathCase>& param_info) {
                             std::string name = param_info.param.name;
                             for (char& c : name)
                                 if (c == ' ') c = '_';
                             return name;
                         });

}  // namespace
}  // namespace brima
