// SPDX-License-Identifier: MIT
// Class-name and title comparison: only A to Z fold onto a to z.
#include <gtest/gtest.h>

#include <string>

#include "lumarex/host_contract.h"

namespace {

// The texts are std::string and not char pointers, so that a case can carry a NUL in the middle.
struct Case {
    const char* what;
    std::string a;
    std::string b;
    bool equal;
};

TEST(EqualIgnoringAsciiCase, FoldsOnlyAsciiLettersAndNeedsTheSameLength) {
    const Case cases[] = {
        {"same text", "~File", "~File", true},
        {"letters in other cases", "~fILE", "~File", true},
        {"whole alphabet", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz", true},
        {"tilde is not dropped", "File", "~File", false},
        {"trailing blank counts", "File ", "File", false},
        {"prefix is not equal", "Fil", "File", false},
        {"bracket is not a capital brace", "Tools[", "tools{", false},
        {"at sign is not a capital grave", "@", "`", false},
        {"underscore is not a capital DEL", "_", "\x7f", false},
        {"accented capitals stay as they are", "\xc4", "\xe4", false},
        {"bytes past ASCII must match", "\xe4", "\xe4", true},
        {"both empty", "", "", true},
        {"embedded NUL compared like any byte", std::string("a\0b", 3), std::string("A\0B", 3),
         true},
        {"NUL is not the end", std::string("a\0b", 3), "a", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lumarex::EqualIgnoringAsciiCase(c.a, c.b), c.equal) << c.what;
        EXPECT_EQ(lumarex::EqualIgnoringAsciiCase(c.b, c.a), c.equal) << c.what << " (swapped)";
    }
}

}  // namespace
