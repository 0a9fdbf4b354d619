// SPDX-License-Identifier: MIT
// Unit tests of the pure uuencode text functions: the line encoder against known lines, the
// decoder on well-formed and malformed lines, the begin and end lines, the received-name check.
#include "talvenor/uu_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace talvenor {
namespace {

// The encoder writes no NUL, so the string is built from the buffer and the returned count. The
// buffer holds one full line, so callers pass at most LINE_BYTES bytes.
std::string Encode(const std::vector<std::uint8_t>& bytes) {
    char out[ENCODED_LINE_CHARS];
    return {out, EncodeLine(bytes.data(), bytes.size(), out)};
}

// The buffer has room for the largest count a length character can state, because the decoder goes
// by that count and not by how many characters the line really has.
std::vector<std::uint8_t> Decode(std::string_view line) {
    std::uint8_t out[MAX_DECODED_BYTES];
    const std::size_t n = DecodeLine(line, out);
    return {out, out + n};
}

// Lets expected bytes be written as text, such as "ABC" for 0x41, 0x42, 0x43.
std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// A row of the encoder table; fault is the label printed when the row fails.
struct KnownLine {
    const char* fault;
    std::vector<std::uint8_t> bytes;
    std::string line;
};

// The first character is 32 plus the byte count, and each later one is 32 plus six bits of data.
// For 0x41 0x42 0x43 the six-bit values are 16, 20, 9 and 3, giving "04)#" after the "#" for three
// bytes. A short last group writes only the characters it needs: one byte takes two, two bytes
// take three.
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

// 45 bytes make 15 groups of three, so 60 characters follow the length character, and 32 + 45 is
// 'M'. Three bytes of 0xE3 split into 56, 62, 15 and 35, which are "X^/C".
TEST(EncodeLine, FullLineIsMAndSixtyCharacters) {
    const std::vector<std::uint8_t> bytes(LINE_BYTES, 0xE3);
    const std::string line = Encode(bytes);
    ASSERT_EQ(line.size(), 61u);
    EXPECT_EQ(line[0], 'M');
    std::string expected = "M";
    for (int i = 0; i < 15; ++i) expected += "X^/C";
    EXPECT_EQ(line, expected);
}

// Values 0 to 63 map to codes 32 to 95, so a backquote (96) must not appear. The first byte runs
// through all its values while the other two vary with it, b0 * 7 being cut to eight bits.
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

// Each byte needs 8 bits and each character carries 6, so n bytes take 4n/3 characters, rounded
// up, plus the length character: 3 characters for one byte, 4 for two, 5 for three.
TEST(EncodeLine, LengthIsFourThirdsRoundedUp) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t n = 0; n <= LINE_BYTES; ++n) {
        EXPECT_EQ(Encode(bytes).size(), 1 + (4 * n + 2) / 3) << n << " bytes";
        // Appended after the check, so that bytes holds exactly n entries on each pass, starting
        // with the empty line.
        bytes.push_back(static_cast<std::uint8_t>(n * 37));
    }
}

// Round trip through both functions for each length up to a full line, including those whose last
// group is incomplete. The line feed is added because EncodeLine does not write one.
TEST(DecodeLine, RestoresEveryLengthAndByteValue) {
    for (std::size_t n = 0; n <= LINE_BYTES; ++n) {
        for (unsigned seed = 0; seed < 256; seed += 5) {
            std::vector<std::uint8_t> bytes(n);
            for (std::size_t i = 0; i < n; ++i) {
                // The step of 101 wraps at 256 and keeps neighbouring bytes different: seed 0
                // starts 0, 101, 202, 47. A decoder that swapped or repeated bytes would therefore
                // be noticed.
                bytes[i] = static_cast<std::uint8_t>(seed + i * 101);
            }
            EXPECT_EQ(Decode(Encode(bytes) + "\n"), bytes) << n << " bytes, seed " << seed;
        }
    }
}

// A row of the decoder tables: the line as received and the bytes it must yield.
struct DecodeCase {
    const char* fault;
    std::string line;
    std::vector<std::uint8_t> bytes;
};

// A backquote is 96 - 32 = 64, whose low six bits are zero, so it reads the same as a space. The
// stated count decides how many characters matter: "!" needs two and a double quote needs three,
// and whatever filler follows is ignored.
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

// Characters that the line lacks are taken as zero bits, so lines whose trailing spaces were
// stripped in transit still decode. "#04(" gives 16, 20, 8 and an assumed 0, that is 0x41 0x42
// 0x00. In the CR case, taking the CR as data would give 0x42 instead of 0x40.
TEST(DecodeLine, MissingCharactersCountAsZeroAndNothingPastTheLineIsRead) {
    const DecodeCase cases[] = {
        {"stripped trailing space", "#04(\n", {0x41, 0x42, 0x00}},
        {"length character only", "#\n", {0, 0, 0}},
        {"line end inside a group", "#0\n#04)#", {0x40, 0, 0}},
        {"CR is not a data character", "!0\r\n", {0x40}},
        // The line feed of a blank line is its length character (42); binascii agrees. The
        // reader never hands such a line to DecodeLine (see IsEmptyLine).
        {"blank line", "\n", std::vector<std::uint8_t>(42, 0)},
        {"largest length character, short", "_04)#",
         [] {
             // The underscore states 63 bytes (95 - 32), but the line carries just one group. The
             // first three bytes come from it and the other 60 must be zero.
             std::vector<std::uint8_t> v(63, 0);
             v[0] = 'A', v[1] = 'B', v[2] = 'C';
             return v;
         }()},
    };
    for (const auto& c : cases) EXPECT_EQ(Decode(c.line), c.bytes) << c.fault;
}

// Both a space and a backquote state a count of zero, and characters after them do not matter. An
// entirely empty view has no length character and also yields nothing, unlike a lone line feed,
// which counts as one.
TEST(DecodeLine, ZeroLengthEndsTheData) {
    for (std::string_view line : {" \n", "`\n", "`", " ", "", " 04)#\n", "`\r\n"}) {
        EXPECT_TRUE(Decode(line).empty()) << '"' << line << '"';
    }
}

// Eight spare bytes after the largest result act as a guard, and the 0xAA pattern shows any byte
// that was touched.
TEST(DecodeLine, NeverWritesPastTheCountItReturns) {
    std::uint8_t out[MAX_DECODED_BYTES + 8];
    for (auto& b : out) b = 0xAA;
    // The line holds characters enough for three bytes but states one. Writing the whole group
    // would spoil out[1] and out[2].
    const std::size_t n = DecodeLine("!____", out);
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(out[0], 0xFF);
    for (std::size_t i = 1; i < sizeof out; ++i) ASSERT_EQ(out[i], 0xAA) << i;
    // Far more characters than the largest count can use: decoding must stop at that count and
    // leave the guard bytes alone.
    const std::string longest(200, '_');
    EXPECT_EQ(DecodeLine(longest, out), MAX_DECODED_BYTES);
    for (std::size_t i = MAX_DECODED_BYTES; i < sizeof out; ++i) ASSERT_EQ(out[i], 0xAA) << i;
}

// Only a line end may follow the word. Case, a leading blank and even a trailing blank make it an
// ordinary line.
TEST(EndLine, IsTheWordEndAloneOnItsLine) {
    for (std::string_view line : {"end", "end\n", "end\r\n"}) EXPECT_TRUE(IsEndLine(line)) << line;
    for (std::string_view line : {"en", "ending\n", " end\n", "End\n", "end \n", ""}) {
        EXPECT_FALSE(IsEndLine(line)) << line;
    }
}

// A line with a space or a backquote is not empty: it has a length character that states zero
// bytes. The difference matters because DecodeLine would turn a bare line feed into 42 zero bytes.
TEST(EmptyLine, IsOneWithNothingBeforeItsLineEnd) {
    for (std::string_view line : {"", "\n", "\r\n", "\r"}) EXPECT_TRUE(IsEmptyLine(line)) << line;
    for (std::string_view line : {" \n", "`\n", "!00\n", " "})
        EXPECT_FALSE(IsEmptyLine(line)) << line;
}

// Only the low nine bits are written, padded with zeros to three digits, so 0100644 becomes 644
// and 0 becomes 000.
TEST(BeginLine, CarriesThePermissionBitsAsThreeOctalDigits) {
    struct Case {
        unsigned mode;
        const char* line;
    };
    const Case cases[] = {
        {0644, "begin 644 f\n"},    {0600, "begin 600 f\n"},
        {0, "begin 000 f\n"},       {0007, "begin 007 f\n"},
        {0777, "begin 777 f\n"},    {04755, "begin 755 f\n"},  // no set-id bit
        {01777, "begin 777 f\n"},                              // no sticky bit
        {0100644, "begin 644 f\n"},                            // no file type
    };
    for (const auto& c : cases) EXPECT_EQ(FormatBeginLine(c.mode, "f"), c.line) << c.mode;
    // Blanks and slashes in the name go out as they are, without quoting, since the name is the
    // rest of the line.
    EXPECT_EQ(FormatBeginLine(0640, "some dir/my file.txt"), "begin 640 some dir/my file.txt\n");
}

// The name runs from the first character after the blanks to the last that is not a blank or part
// of the line end; blanks and a CR inside it stay. The mode may have any number of octal digits
// from one up to the seven tried here, and its low twelve bits are kept, so 1234567 becomes 04567.
// Set-id bits thus survive parsing, although FormatBeginLine does not write them.
TEST(BeginLine, IsBeginBlanksOctalModeBlanksAndAName) {
    struct Case {
        const char* line;
        unsigned mode;
        const char* name;
    };
    const Case cases[] = {
        {"begin 644 my file.txt\r\n", 0644, "my file.txt"},
        {"begin 777 a\n", 0777, "a"},
        {"begin   644   spaced\n", 0644, "spaced"},
        {"begin\t600\ttabbed\n", 0600, "tabbed"},
        {"begin 644 trailing  \t \r\n", 0644, "trailing"},
        {"begin 644 sub/dir/f.bin\n", 0644, "sub/dir/f.bin"},
        {"begin 644 no line end", 0644, "no line end"},
        {"begin 644 cr\rinside\n", 0644, "cr\rinside"},
        {"begin 0644 leading zero\n", 0644, "leading zero"},
        {"begin 4755 setid\n", 04755, "setid"},
        {"begin 7 one digit\n", 07, "one digit"},
        {"begin 1234567 many digits\n", 04567, "many digits"},
        {"begin 644 ..\n", 0644, ".."},  // a begin line; its name is refused later
    };
    for (const auto& c : cases) {
        const std::optional<BeginLine> begin = ParseBeginLine(c.line);
        // Stops the test here on a failed parse, because the lines below read through the
        // optional.
        ASSERT_TRUE(begin.has_value()) << c.line;
        EXPECT_EQ(begin->mode, c.mode) << c.line;
        EXPECT_EQ(begin->name, c.name) << c.line;
    }
}

// Body text may begin with the same word, so the form is strict. The rows try a missing name, a
// missing blank, a mode with a sign or a digit that is not octal, a capital letter, and something
// before the word.
TEST(BeginLine, ProseAndOtherFormsAreNotBeginLines) {
    for (std::string_view line :
         {"begin the meeting at noon\n", "begin 644\n", "begin 644 \n", "begin 644\t \r\n",
          "begin 644", "begin ", "begin", "begin644 x\n", "begin 644x y\n", "begin 8 x\n",
          "begin -644 x\n", "begin 64a4 x\n", "Begin 644 x\n", " begin 644 x\n", "\tbegin 644 x\n",
          "begin-base64 644 x\n", "beginning 644 x\n", "", "x begin 644 y"}) {
        EXPECT_FALSE(ParseBeginLine(line).has_value()) << line;
    }
}

// Where a name breaks several rules, the table also fixes which one is reported: "/" is ABSOLUTE
// rather than NOT_A_FILE, and a parent component wins over an overlong one that stands before it.
// Only a component that is exactly ".." counts as the parent, so "..hidden" and "..." are
// accepted.
TEST(Name, WrittenAndReceivedNamesAreTheSameAndStayBelowTheCurrentDirectory) {
    struct Case {
        std::string name;
        NameCheck check;
    };
    // The longest component allowed. Adding one "c" puts it just over the limit, alone, before a
    // slash or after one.
    const std::string component(MAX_COMPONENT_CHARS, 'c');
    // The name of MAX_NAME_CHARS needs its slash at position 100 to keep its components within
    // their own limit. The name holding a NUL is given with its length, since a plain literal
    // would end at the NUL.
    const Case cases[] = {
        {"file.bin", NameCheck::ACCEPTED},
        {"my file.txt", NameCheck::ACCEPTED},
        {"inner\tblank", NameCheck::ACCEPTED},
        {"sub/dir/f", NameCheck::ACCEPTED},
        {"./f", NameCheck::ACCEPTED},
        {"a//b", NameCheck::ACCEPTED},
        {"..hidden", NameCheck::ACCEPTED},
        {"dots..", NameCheck::ACCEPTED},
        {"a..b/c", NameCheck::ACCEPTED},
        {"...", NameCheck::ACCEPTED},
        {".f", NameCheck::ACCEPTED},
        {component, NameCheck::ACCEPTED},
        {"d/" + component, NameCheck::ACCEPTED},
        {std::string(MAX_NAME_CHARS, 'n').replace(100, 1, "/"), NameCheck::ACCEPTED},
        {"", NameCheck::EMPTY},
        {std::string(MAX_NAME_CHARS + 1, 'n'), NameCheck::TOO_LONG},
        {std::string("a\0b", 3), NameCheck::HOLDS_NUL},
        {"a\nb", NameCheck::HOLDS_LINE_END},
        {"a\r", NameCheck::HOLDS_LINE_END},
        {"cr\rinside", NameCheck::HOLDS_LINE_END},
        {" report", NameCheck::EDGE_BLANK},
        {"\treport", NameCheck::EDGE_BLANK},
        {"report ", NameCheck::EDGE_BLANK},
        {"report\t", NameCheck::EDGE_BLANK},
        {" ", NameCheck::EDGE_BLANK},
        {"/etc/passwd", NameCheck::ABSOLUTE},
        {"/", NameCheck::ABSOLUTE},
        {"..", NameCheck::PARENT_COMPONENT},
        {"../x", NameCheck::PARENT_COMPONENT},
        {"a/../b", NameCheck::PARENT_COMPONENT},
        {"a/..", NameCheck::PARENT_COMPONENT},
        {"a//../b", NameCheck::PARENT_COMPONENT},
        {component + "c", NameCheck::COMPONENT_TOO_LONG},
        {component + "c/f", NameCheck::COMPONENT_TOO_LONG},
        {"d/" + component + "c", NameCheck::COMPONENT_TOO_LONG},
        {component + "c/..", NameCheck::PARENT_COMPONENT},
        {"dir/", NameCheck::NOT_A_FILE},
        {".", NameCheck::NOT_A_FILE},
        {"./", NameCheck::NOT_A_FILE},
        {"sub/.", NameCheck::NOT_A_FILE},
    };
    for (const auto& c : cases) EXPECT_EQ(CheckName(c.name), c.check) << c.name;
}

// Ties the name check to the begin line: an accepted name must survive being written and parsed.
// Blanks at the edges would be trimmed by ParseBeginLine, so they could not pass this round trip.
TEST(Name, EveryAcceptedNameComesBackFromItsBeginLine) {
    for (std::string_view name : {"f", "my file.txt", "sub/dir/f", "inner\tblank", "a//b", ".f"}) {
        ASSERT_EQ(CheckName(name), NameCheck::ACCEPTED) << name;
        // Nothing above 0777 is tried, because FormatBeginLine drops the higher bits and the mode
        // would not come back equal.
        for (unsigned mode : {0644u, 0u, 0777u}) {
            const std::string line = FormatBeginLine(mode, name);
            const std::optional<BeginLine> begin = ParseBeginLine(line);
            ASSERT_TRUE(begin.has_value()) << name;
            EXPECT_EQ(begin->name, name);
            EXPECT_EQ(begin->mode, mode);
        }
    }
}

}  // namespace
}  // namespace talvenor
