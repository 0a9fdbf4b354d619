// SPDX-License-Identifier: MIT
// The file side of BRIMA: CRC texts and header bytes, the header reader on headers that cannot
// be walked or end early, the dictionary-size text, and the adapters' CRC and error bookkeeping
// (with the errno of a failed transfer).
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "brima/functions/compress_options.h"
#include "brima/crc32/crc32.h"
#include "brima/jobs/crc_header.h"
#include "brima/jobs/file_adapters.h"

namespace brima {
namespace {

// One CRC value with the three forms expected of it: the eight-digit text, the four header bytes
// and the lower-case text.
struct CrcTextCase {
    uint32_t crc;
    const char* computed;
    std::array<uint8_t, 4> field;
    const char* lower;
};

TEST(CrcTexts, LeadingZerosMoveToTheRightInTheFieldButNotInTheLowerText) {
    // The digits are written without leading zeros and then filled up with zeros on the right:
    // 0x0ABCDEF1 gives "ABCDEF1", then "ABCDEF10", and each pair of digits becomes one byte, AB CD
    // EF 10. Only leading zeros move; the one inside A10B2C3D stays in place. The lower-case text
    // is not filled up, so 0x00000001 is just "1".
    const CrcTextCase cases[] = {
        {0xCBF43926u, "CBF43926", {0xCB, 0xF4, 0x39, 0x26}, "cbf43926"},
        {0x0ABCDEF1u, "ABCDEF10", {0xAB, 0xCD, 0xEF, 0x10}, "abcdef1"},
        {0x00ABCDEFu, "ABCDEF00", {0xAB, 0xCD, 0xEF, 0x00}, "abcdef"},
        {0xA10B2C3Du, "A10B2C3D", {0xA1, 0x0B, 0x2C, 0x3D}, "a10b2c3d"},
        {0x00000001u, "10000000", {0x10, 0x00, 0x00, 0x00}, "1"},
        {0u, "00000000", {0, 0, 0, 0}, "0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ComputedCrcText(c.crc), c.computed) << std::hex << c.crc;
        EXPECT_EQ(CrcFieldBytes(c.crc), c.field) << std::hex << c.crc;
        EXPECT_EQ(LowerCrcText(c.crc), c.lower) << std::hex << c.crc;
    }
}

TEST(Crc32, CheckValueAndEmptyInputLeaveTheRegisterAsDefined) {
    const std::string digits = "123456789";
    // Crc32Update returns the running register, so data can be fed in pieces; the caller inverts
    // it at the end, as the next check does. 0xCBF43926 is the well-known CRC-32 check value for
    // these nine digits.
    uint32_t crc =
        Crc32Update(reinterpret_cast<const uint8_t*>(digits.data()), digits.size(), CRC32_START);
    EXPECT_EQ(~crc, 0xCBF43926u);
    // Zero bytes leave the register as it was, and the pointer may then be null.
    EXPECT_EQ(Crc32Update(nullptr, 0, CRC32_START), CRC32_START);
}

// A temporary file holding bytes, positioned at its start.
std::FILE* FileWith(const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::tmpfile();
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);  // data() may be null
    // Besides going back to the start, this provides the repositioning that C requires between
    // writing and reading on the same stream.
    std::rewind(f);
    return f;
}

// A header made of two big-endian words, the header length and the position of the CRC field
// counted from 1, with what the reader must make of it.
struct HeaderCase {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* crc_text;
    long stream_offset;  // where the reader must leave the file (past the end: nothing left)
};

TEST(ReadCrcHeader, StopsWhereTheWordsSayOrAtTheEndOfTheFile) {
    // In the second case the position 11 lies two bytes beyond the usual 9, so two bytes are
    // skipped, the CRC is taken from offsets 10 to 13, and the length 14 leaves nothing more to
    // skip. In the third, the length 16 skips four bytes behind the CRC. Words that are too small
    // or negative skip nothing, and words that are too large run to the end of the file. If the
    // CRC is never reached, its text is all zeros.
    const HeaderCase cases[] = {
        {"written header", {0, 0, 0, 12, 0, 0, 0, 9, 0xA1, 0x0B, 0x2C, 0x3D, 0x55}, "A10B2C3D", 12},
        {"crc field further in",
         {0, 0, 0, 14, 0, 0, 0, 11, 7, 7, 1, 2, 3, 4, 0x55},
         "01020304",
         14},
        {"trailing header bytes",
         {0, 0, 0, 16, 0, 0, 0, 9, 1, 2, 3, 4, 9, 9, 9, 9, 0x55},
         "01020304",
         16},
        {"crc position below 9 skips nothing",
         {0, 0, 0, 12, 0, 0, 0, 0, 1, 2, 3, 4, 0x55},
         "01020304",
         12},
        {"negative words skip nothing",
         {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4},
         "01020304",
         12},
        {"length beyond the file",
         {0x7F, 0xFF, 0xFF, 0xFF, 0, 0, 0, 9, 1, 2, 3, 4, 5, 6},
         "01020304",
         14},
        {"position beyond the file",
         {0, 0, 0, 12, 0x7F, 0xFF, 0xFF, 0xFF, 1, 2, 3},
         "00000000",
         11},
    };
    for (const auto& c : cases) {
        std::FILE* f = FileWith(c.bytes);
        CrcHeader header = ReadCrcHeader(f);
        EXPECT_EQ(header.crc_text, c.crc_text) << c.name;
        // The file's position is checked through the next byte: it must be the byte at
        // stream_offset, or end of file when that offset is the file's size.
        if (c.stream_offset < static_cast<long>(c.bytes.size())) {
            EXPECT_EQ(std::fgetc(f), c.bytes[static_cast<std::size_t>(c.stream_offset)]) << c.name;
        } else {
            EXPECT_EQ(std::fgetc(f), EOF) << c.name;
        }
        std::fclose(f);
    }
}

TEST(ReadCrcHeader, SourceEndingInsideTheHeaderLeavesNothingToDecode) {
    // The file ends two bytes into the second word. The returned header is ignored here, because
    // only the position left behind matters.
    std::FILE* f = FileWith({0, 0, 0, 12, 0, 0});
    ReadCrcHeader(f);
    uint8_t byte;
    EXPECT_EQ(std::fread(&byte, 1, 1, f), 0u);
    std::fclose(f);
}

TEST(ReadCrcHeader, CutShortOnlyWhenTheFileEndsInsideTheWordsOrAWrittenHeadersCrcField) {
    struct CutCase {
        const char* name;
        std::vector<uint8_t> bytes;
        bool cut_short;
        bool written_words;
    };
    // A file that ends inside the two words is always cut short. One that ends later is cut short
    // only if the words are the usual 12 and 9. With the words swapped, position 12 skips three
    // bytes and leaves two for the CRC field, yet this does not count as cut short. A whole header
    // with no stream behind it does not either.
    const CutCase cases[] = {
        {"empty file", {}, true, false},
        {"inside the first word", {0, 0}, true, false},
        {"inside the second word", {0, 0, 0, 12, 0, 0}, true, false},
        {"inside the crc field", {0, 0, 0, 12, 0, 0, 0, 9, 0xAB, 0xCD}, true, true},
        {"whole header, no stream", {0, 0, 0, 12, 0, 0, 0, 9, 1, 2, 3, 4}, false, true},
        {"other words, skipping past the end", {0, 0, 0, 12, 0x7F, 0, 0, 0, 1}, false, false},
        {"words swapped", {0, 0, 0, 9, 0, 0, 0, 12, 1, 2, 3, 4, 5}, false, false},
    };
    for (const auto& c : cases) {
        std::FILE* f = FileWith(c.bytes);
        const CrcHeader header = ReadCrcHeader(f);
        EXPECT_EQ(header.cut_short, c.cut_short) << c.name;
        // This depends on the two words alone, so it holds even when the CRC field behind them is
        // incomplete.
        EXPECT_EQ(HoldsTheWrittenWords(header), c.written_words) << c.name;
        std::fclose(f);
    }
}

TEST(ParseDictionarySize, ReadsDecimalTextAndNeverWrapsIntoAValidSize) {
    // Leading blanks and a plus sign are accepted, reading stops at the first character that is no
    // digit, and text without digits gives 0. 4294971392 is 2^32 + 4096 and would wrap to 4096, so
    // it must give the largest value, as a negative number does. 1000 and 512 come back unchanged:
    // the parser does not judge which sizes are usable.
    const std::pair<const char*, uint32_t> cases[] = {
        {"4096", 4096},
        {"  2048", 2048},
        {"\t+1024", 1024},
        {"4096xyz", 4096},
        {"1000", 1000},
        {"xyz", 0},
        {"", 0},
        {"-0", 0},
        {"512", 512},
        {"-4096", 0xFFFFFFFFu},
        {"4294971392", 0xFFFFFFFFu},
        {"00004096", 4096},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(ParseDictionarySize(text), value) << text;
}

TEST(FileAdapters, EndOfFileDeliversNothingAndLeavesTheCrc) {
    std::FILE* f = FileWith({});
    // The first value is 1 for compressing and 0 for decompressing. The CRC starts from an
    // arbitrary value, so that a reset would show as well as an update.
    FileCallbackContext ctx{1, f, nullptr, 0x12345678u, false, false, 0, 0};
    uint8_t buffer[64];
    uint32_t size = 64;
    EXPECT_EQ(ReadSource(buffer, &size, &ctx), 0u);
    // The size is only the room in the buffer; the number of bytes read is the return value.
    EXPECT_EQ(size, 64u);
    EXPECT_EQ(ctx.crc, 0x12345678u);
    EXPECT_FALSE(ctx.read_failed);
    std::fclose(f);
}

TEST(FileAdapters, CrcFollowsTheUncompressedSideOnly) {
    std::FILE* in = FileWith({'1', '2', '3', '4', '5', '6', '7', '8', '9'});
    std::FILE* out = std::tmpfile();
    uint8_t buffer[16];
    uint32_t size = 16;
    // When compressing, the source is the uncompressed side, so reading updates the CRC.
    FileCallbackContext reading{1, in, out, CRC32_START, false, false, 0, 0};
    uint32_t got = ReadSource(buffer, &size, &reading);
    ASSERT_EQ(got, 9u);
    EXPECT_EQ(~reading.crc, 0xCBF43926u);
    // When decompressing, the destination is the uncompressed side. The buffer still holds the
    // nine digits, so writing them must give the same check value, while a write of zero bytes
    // changes nothing.
    FileCallbackContext writing{0, in, out, CRC32_START, false, false, 0, 0};
    uint32_t zero = 0;
    WriteDestination(buffer, &zero, &writing);
    EXPECT_EQ(writing.crc, CRC32_START);
    WriteDestination(buffer, &got, &writing);
    EXPECT_EQ(~writing.crc, 0xCBF43926u);
    // When compressing, the bytes written are the packed ones and must stay out of the CRC.
    FileCallbackContext compressing_writes{1, in, out, CRC32_START, false, false, 0, 0};
    WriteDestination(buffer, &got, &compressing_writes);
    EXPECT_EQ(compressing_writes.crc, CRC32_START);
    std::fclose(in);
    std::fclose(out);
}

TEST(FileAdapters, FailedTransfersAreRemembered) {
    std::FILE* full = std::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    // Without a buffer the write reaches the device at once and fails inside WriteDestination.
    // With one, eight bytes would be accepted and the error would appear only at a later flush.
    std::setvbuf(full, nullptr, _IONBF, 0);
    uint8_t buffer[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    uint32_t size = 8;
    FileCallbackContext ctx{0, nullptr, full, CRC32_START, false, false, 0, 0};
    WriteDestination(buffer, &size, &ctx);
    EXPECT_TRUE(ctx.write_failed);
    EXPECT_EQ(ctx.write_error, ENOSPC);
    std::fclose(full);

    std::FILE* dir = std::fopen("/", "rb");  // opens, but every read fails
    ASSERT_NE(dir, nullptr);
    FileCallbackContext reading{1, dir, nullptr, CRC32_START, false, false, 0, 0};
    // A failed read returns 0 just as the end of the file does, so read_failed is what tells the
    // two apart.
    EXPECT_EQ(ReadSource(buffer, &size, &reading), 0u);
    EXPECT_TRUE(reading.read_failed);
    EXPECT_EQ(reading.read_error, EISDIR);
    std::fclose(dir);
}

}  // namespace
}  // namespace brima
