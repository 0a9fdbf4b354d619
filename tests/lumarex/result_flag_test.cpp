// SPDX-License-Identifier: MIT
// The add function's result: the interpreter's buffer when it holds 21 bytes, a buffer of the
// interpreter's allocator when it is missing or too short, and "1" or "0" with its NUL.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "lumarex/rexx_functions.h"
#include "platform/dos.h"

namespace {

using lumarex::EnsureResultBuffer;
using lumarex::RESULT_BUFFER_BYTES;
using lumarex::SetResultFlag;

TEST(EnsureResultBuffer, NoResultStringIsAFailure) { EXPECT_FALSE(EnsureResultBuffer(nullptr)); }

// A buffer that is big enough stays with its owner: the pointer must not change, and exactly the
// first 21 bytes are zeroed whatever the stated length is.
TEST(EnsureResultBuffer, KeepsALargeEnoughBufferAndClearsIt) {
    // 21 is the smallest length that is kept. With 256 the clearing must still stop after 21 bytes
    // instead of following the stated length.
    for (ULONG length : {RESULT_BUFFER_BYTES, ULONG{256}}) {
        // The real storage is longer than either stated length, so byte 21 can be read below and
        // an overrun shows up as a changed 'x'.
        std::string buffer(300, 'x');
        RXSTRING result{length, buffer.data()};
        ASSERT_TRUE(EnsureResultBuffer(&result));
        EXPECT_EQ(result.strptr, buffer.data()) << "length " << length;
        // The length becomes 20, one less than the buffer, which leaves room for a NUL.
        EXPECT_EQ(result.strlength, RESULT_BUFFER_BYTES - 1);
        EXPECT_EQ(buffer.substr(0, RESULT_BUFFER_BYTES), std::string(RESULT_BUFFER_BYTES, '\0'));
        EXPECT_EQ(buffer[RESULT_BUFFER_BYTES], 'x') << "cleared past its 21 bytes";
    }
}

TEST(EnsureResultBuffer, ReplacesAMissingOrShortBufferWithoutWritingIntoIt) {
    for (ULONG length : {ULONG{0}, ULONG{1}, RESULT_BUFFER_BYTES - 1}) {
        std::string short_buffer(RESULT_BUFFER_BYTES - 1, 'x');
        for (bool missing : {true, false}) {
            RXSTRING result{length, missing ? nullptr : short_buffer.data()};
            ASSERT_TRUE(EnsureResultBuffer(&result));
            ASSERT_NE(result.strptr, nullptr);
            EXPECT_NE(result.strptr, short_buffer.data()) << "length " << length;
            EXPECT_EQ(std::string(result.strptr, RESULT_BUFFER_BYTES),
                      std::string(RESULT_BUFFER_BYTES, '\0'));
            EXPECT_EQ(result.strlength, RESULT_BUFFER_BYTES - 1);
            EXPECT_EQ(short_buffer, std::string(RESULT_BUFFER_BYTES - 1, 'x'));
            EXPECT_EQ(DosFreeMem(result.strptr), NO_ERROR);
        }
    }
}

TEST(SetResultFlag, WritesOneOrZeroWithItsNul) {
    const struct {
        int flag;
        // Flags other than 0 and 1 are covered too: 7 and -1 both have to come out as "1", so the
        // flag is a truth value and not a digit to print.
        const char* text;
    } cases[] = {{1, "1"}, {0, "0"}, {7, "1"}, {-1, "1"}};
    for (const auto& c : cases) {
        std::string buffer(256, 'x');
        RXSTRING result{256, buffer.data()};
        SetResultFlag(&result, c.flag);
        EXPECT_EQ(result.strlength, 1u);
        // Two characters are compared, the digit and the literal's own NUL, because strlength is 1
        // and does not count the terminator.
        EXPECT_EQ(std::string(result.strptr, 2), std::string(c.text, 2)) << "flag " << c.flag;
    }
}

TEST(SetResultFlag, TakesANewBufferForAShortOne) {
    char tiny[2] = {'x', 'x'};
    RXSTRING result{2, tiny};
    SetResultFlag(&result, 1);
    // This has to stop the test when it fails, since the last line would otherwise hand an array
    // on the stack to DosFreeMem.
    ASSERT_NE(result.strptr, tiny);
    EXPECT_STREQ(result.strptr, "1");
    EXPECT_EQ(tiny[0], 'x');
    DosFreeMem(result.strptr);
}

}  // namespace
