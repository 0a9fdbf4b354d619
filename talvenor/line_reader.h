// Reading a text one line at a time into a line buffer of the call's own.
//
// A line is handed over with its line feed. A line longer than MAX_LINE_PIECE characters comes
// in pieces of at most that size, each taken as a line of its own; the buffer is never written
// past its end. Characters are counted, not NUL-terminated, so a NUL inside a line is a
// character like any other.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string_view>

#include "talvenor/uu_format.h"

namespace talvenor {

struct LineBuffer {
    char text[LINE_BUFFER_SIZE] = {};
    std::size_t size = 0;
    // False when the piece was cut at MAX_LINE_PIECE characters and more of the line follows.
    bool complete = true;

    std::string_view view() const { return {text, size}; }
};

// Reads the next line or piece; false at the end of the file or on a read error, when nothing
// was read. The stream's error flag tells the two apart.
bool ReadLine(std::FILE* file, LineBuffer* line);

}  // namespace talvenor
