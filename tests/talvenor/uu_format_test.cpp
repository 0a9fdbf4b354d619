// Unit tests of the pure uuencode text functions: the line encoder against known lines, the
// decoder on well-formed and malformed lines, the begin and end lines, the received-name check.
#include "talvenor/uu_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace talvenor {
namespace {

std::string Encode(const std::vector<std::uint8_t>& bytes) {
    char out[ENCODED_LINE_CHARS];
    return {out, EncodeLine(bytes.data(), bytes.size(), out)};
}

std::vector<std::uint8_t> Decode(std::string_view line) {
    std::uint8_t out[MAX_DECODED_BYTES];
    const std::size_t n = DecodeLine(line, out);
    return {out, out + n};
}

std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

struct KnownLine {
    const char* fault;
    std::vector<std::uint8_t> bytes;
    std::string line;
};

TEST(EncodeLine, WritesKnownLinesWithoutFillerOrBackquotes) {
    const KnownLine cases[] = {
        {"one byte", {0x41}, "!00"},
        {"two bytes", {0x41, 0x42}, "\"04("},
        {"three bytes", {0x41, 0x42, 0x43}, "#04)#"},
        {"empty line is one space", {}, " "},
        {"zero values are spaces", {0, 0, 0}, "#    "},
        {"one zero byte: no filler", {0}, "!  "},
        {"all bits set", {0xFF, 0xFF, 0xFF}, "#____"},
        {"high bytes", {0xFF, 0xFE, 0xFD}, "#__[]"},
    };
    for (const auto& c : cases) EXPECT_EQ(Encode(c.bytes), c.line) << c.fault;
}

TEST(EncodeLine, FullLineIsMAndSixtyCharacters) {
    const std::vector<std::uint8_t> bytes(LINE_BYTES, 0xE3);
    const std::string line = Encode(bytes);
    ASSERT_EQ(line.size(), 61u);
    EXPECT_EQ(line[0], 'M');
    std::string expected = "M";
    for (int i = 0; i < 15; ++i) expected += "X^/C";
    EXPECT_EQ(line, expected);
}

TEST(EncodeLine, CharactersStayBetweenSpaceAndUnderscore) {
    for (unsigned b0 = 0; b0 < 256; ++b0) {
        const std::vector<std::uint8_t> bytes = {static_cast<std::uint8_t>(b0),
                                                 static_cast<std::uint8_t>(255 - b0),
                                                 static_cast<std::uint8_t>(b0 * 7)};
        for (char c : Encode(bytes)) {
            ASSERT_GE(c, ' ');
            ASSERT_LE(c, '_');
        }
    }
}

TEST(EncodeLine, LengthIsFourThirdsRoundedUp) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t n = 0; n <= LINE_BYTES; ++n) {
        EXPECT_EQ(Encode(bytes).size(), 1 + (4 * n + 2) / 3) << n << " bytes";
        bytes.push_back(static_cast<std::uint8_t>(n * 37));
    }
}

TEST(DecodeLine, RestoresEveryLengthAndByteValue) {
    for (std::size_t n = 0; n <= LINE_BYTES; ++n) {
        for (unsigned seed = 0; seed < 256; seed += 5) {
            std::vector<std::uint8_t> bytes(n);
            for (std::size_t i = 0; i < n; ++i) {
                bytes[i] = static_cast<std::uint8_t>(seed + i * 101);
            }
            EXPECT_EQ(Decode(Encode(bytes) + "\n"), bytes) << n << " bytes, seed " << seed;
        }
    }
}

struct DecodeCase {
    const char* fault;
    std::string line;
    std::vector<std::uint8_t> bytes;
};

TEST(DecodeLine, ReadsTheFormsOtherEncodersWrite) {
    const DecodeCase cases[] = {
        {"backquote is zero", "#````\n", {0, 0, 0}},
        {"space is zero", "#    \n", {0, 0, 0}},
        {"CR LF line end", "#04)#\r\n", Bytes("ABC")},
        {"no line end", "#04)#", Bytes("ABC")},
        {"filler after the needed characters", "!00  \n", Bytes("A")},
        {"backquote filler", "\"04(`\n", Bytes("AB")},
    };
    for (const auto& c : cases) EXPECT_EQ(Decode(c.line), c.bytes) << c.fault;
}

TEST(DecodeLine, MissingCharactersCountAsZeroAndNothingPastTheLineIsRead) {
    const DecodeCase cases[] = {
        {"stripped trailing space", "#04(\n", {0x41, 0x42, 0x00}},
        {"length character only", "#\n", {0, 0, 0}},
        {"line end inside a group", "#0\n#04)#", {0x40, 0, 0}},
        {"CR is not a data character", "!0\r\n", {0x40}},
        // The line feed of a blank line is its length character (42); binascii agrees.
        {"blank line", "\n", std::vector<std::uint8_t>(42, 0)},
        {"largest length character, short", "_04)#", [] {
             std::vector<std::uint8_t> v(63, 0);
             v[0] = 'A', v[1] = 'B', v[2] = 'C';
             return v;
         }()},
    };
    for (const auto& c : cases) EXPECT_EQ(Decode(c.line), c.bytes) << c.fault;
}

TEST(DecodeLine, ZeroLengthEndsTheData) {
    for (std::string_view line : {" \n", "`\n", "`", " ", "", " 04)#\n", "`\r\n"}) {
        EXPECT_TRUE(Decode(line).empty()) << '"' << line << '"';
    }
}

TEST(DecodeLine, NeverWritesPastTheCountItReturns) {
    std::uint8_t out[MAX_DECODED_BYTES + 8];
    for (auto& b : out) b = 0xAA;
    const std::size_t n = DecodeLine("!____", out);
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(out[0], 0xFF);
    for (std::size_t i = 1; i < sizeof out; ++i) ASSERT_EQ(out[i], 0xAA) << i;
    const std::string longest(200, '_');
    EXPECT_EQ(DecodeLine(longest, out), MAX_DECODED_BYTES);
    for (std::size_t i = MAX_DECODED_BYTES; i < sizeof out; ++i) ASSERT_EQ(out[i], 0xAA) << i;
}

TEST(EndLine, IsTheWordEndAloneOnItsLine) {
    for (std::string_view line : {"end", "end\n", "end\r\n"}) EXPECT_TRUE(IsEndLine(line)) << line;
    for (std::string_view line : {"en", "ending\n", " end\n", "End\n", "end \n", ""}) {
        EXPECT_FALSE(IsEndLine(line)) << line;
    }
}

TEST(BeginLine, NeedsLowerCaseBeginAndOneSpace) {
    for (std::string_view line : {"begin 644 x\n", "begin 777 a b", "begin "}) {
        EXPECT_TRUE(IsBeginLine(line)) << line;
    }
    for (std::string_view line : {"Begin 644 x\n", "begin\t644 x\n", "begin-base64 644 x\n",
                                  " begin 644 x\n", "begin", ""}) {
        EXPECT_FALSE(IsBeginLine(line)) << line;
    }
}

TEST(BeginLine, NameRunsFromAfterTheModeToTheLineEnd) {
    struct Case {
        const char* line;
        const char* name;
    };
    const Case cases[] = {
        {"begin 644 my file.txt\r\n", "my file.txt"},
        {"begin 777 a\n", "a"},
        {"begin   644   spaced\n", "spaced"},
        {"begin 644 trailing  \n", "trailing  "},
        {"begin 644 sub/dir/f.bin\n", "sub/dir/f.bin"},
        {"begin 644 no line end", "no line end"},
        {"begin 644 cr\rafter\n", "cr"},
        {"begin 644\n", ""},
        {"begin 644 \n", ""},
        {"begin ", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(BeginLineName(c.line), c.name) << c.line;
}

TEST(ReceivedName, StaysBelowTheCurrentDirectory) {
    struct Case {
        std::string name;
        NameCheck check;
    };
    const Case cases[] = {
        {"file.bin", NameCheck::ACCEPTED},
        {"my file.txt", NameCheck::ACCEPTED},
        {"sub/dir/f", NameCheck::ACCEPTED},
        {"./f", NameCheck::ACCEPTED},
        {"..hidden", NameCheck::ACCEPTED},
        {"dots..", NameCheck::ACCEPTED},
        {"a..b/c", NameCheck::ACCEPTED},
        {"...", NameCheck::ACCEPTED},
        {"", NameCheck::EMPTY},
        {"/etc/passwd", NameCheck::ABSOLUTE},
        {"/", NameCheck::ABSOLUTE},
        {"..", NameCheck::PARENT_COMPONENT},
        {"../x", NameCheck::PARENT_COMPONENT},
        {"a/../b", NameCheck::PARENT_COMPONENT},
        {"a/..", NameCheck::PARENT_COMPONENT},
        {"a//../b", NameCheck::PARENT_COMPONENT},
        {std::string("a\0b", 3), NameCheck::HOLDS_NUL},
        {std::string(MAX_NAME_CHARS, 'n'), NameCheck::ACCEPTED},
        {std::string(MAX_NAME_CHARS + 1, 'n'), NameCheck::TOO_LONG},
    };
    for (const auto& c : cases) EXPECT_EQ(CheckReceivedName(c.name), c.check) << c.name;
}

TEST(RemoteName, CannotBreakItsBeginLine) {
    for (std::string_view name : {"x", "", "my file.txt", "/abs/path"}) {
        EXPECT_TRUE(IsWritableRemoteName(name)) << name;
    }
    const std::string_view broken[] = {"a\nb", "a\r", std::string_view("a\0b", 3)};
    for (std::string_view name : broken) {
        EXPECT_FALSE(IsWritableRemoteName(name));
    }
}

}  // namespace
}  // namespace talvenor
