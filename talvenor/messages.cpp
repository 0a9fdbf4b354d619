// SPDX-License-Identifier: MIT
// Message texts and the streams they go to.
#include "talvenor/messages.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace talvenor {
namespace {

// The precision of "%.*s" must be an int, and it bounds the read, because a view such as the begin
// line's name need not end in a NUL.
int Width(std::string_view text) { return static_cast<int>(text.size()); }

}  // namespace

void ReportEncodeSourceNotOpened(std::string_view name) {
    std::fprintf(stderr, "uuencode: could not open source file %.*s\n", Width(name), name.data());
    std::fflush(stderr);
}

void ReportDecodeSourceNotOpened(std::string_view name) {
    std::fprintf(stderr, "uudecode: could not open source file %.*s\n", Width(name), name.data());
    std::fflush(stderr);
}

void ReportNoBeginLine() {
    std::fputs("uudecode: could not find start of uuencoded data\n", stderr);
    std::fflush(stderr);
}

void ReportShortFile(std::string_view source_name) {
    std::fprintf(stderr, "uudecode: %.*s: short file\n", Width(source_name), source_name.data());
    std::fflush(stderr);
}

void ReportSourceReadFailed(std::string_view source_name, int error_number) {
    // DecodeFile clears errno before it reads, so 0 here means that no reason was recorded; EIO
    // then stands in, since strerror(0) would describe a success.
    std::fprintf(stderr, "uudecode: %.*s: %s\n", Width(source_name), source_name.data(),
                 std::strerror(error_number != 0 ? error_number : EIO));
    std::fflush(stderr);
}

void ReportOutputNotOpened(std::string_view name, int error_number) {
    // Printing stops early at a NUL inside the name, so a name refused for holding one appears
    // only up to it.
    std::fprintf(stderr, "uudecode: could not open output file %.*s\n", Width(name), name.data());
    // Flushed before the stdout line is written, so the two lines keep their order where both
    // streams share one terminal or file.
    std::fflush(stderr);
    std::fprintf(stdout, "Error number was %d\n", error_number);
    std::fflush(stdout);
}

}  // namespace talvenor
