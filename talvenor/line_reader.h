// SPDX-License-Identifier: MIT
// Reading a text one whole line at a time into a line buffer of the call's own.
//
// A line runs to its line feed or to the end of the file, whatever its length. The buffer
// keeps its first MAX_LINE_KEPT characters, with the line feed when it fits; the rest of a
// longer line is read over and dropped, so memory stays bounded while a line of any length is
// still one line. Characters are counted, not NUL-terminated, so a NUL inside a line is a
// character like any other.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string_view>

#include "talvenor/uu_format.h"

namespace talvenor {

struct LineBuffer {
    char text[LINE_BUFFER_SIZE] = {};
    std::size_t size = 0;  // characters kept in text
    // True when characters were dropped that are not blanks (spaces, tabs) or line ends: what
    // the line says did not fit.
    bool cut = false;

    std::string_view view() const { return {text, size}; }
};

// Reads the next line; false at the end of the file, when nothing was read, and on a read
// error, whatever was read before it (a line cut by the failure is no line of the text). The
// stream's error flag tells the two apart.
bool ReadLine(std::FILE* file, LineBuffer* line);

}  // namespace talvenor
