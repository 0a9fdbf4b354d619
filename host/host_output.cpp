// SPDX-License-Identifier: MIT
// Whole, flushed lines on the standard output.
#include "host/host_output.h"

#include <cstdarg>
#include <cstdio>

namespace host {

void PrintLine(const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    flockfile(stdout);
    std::vfprintf(stdout, format, arguments);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    funlockfile(stdout);
    va_end(arguments);
}

}  // namespace host
