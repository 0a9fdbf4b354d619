// SPDX-License-Identifier: MIT
// The messages of TALVENOR: six on the standard error stream, one error-number line on the
// standard output stream. Their texts are written here and nowhere else.
//
// Each report is flushed at once, so it stands in its place among the calling program's own
// output.
#pragma once

#include <string_view>

namespace talvenor {

// "uuencode: could not open source file %s"
void ReportEncodeSourceNotOpened(std::string_view name);
// "uudecode: could not open source file %s"
void ReportDecodeSourceNotOpened(std::string_view name);
// "uudecode: could not find start of uuencoded data"
void ReportNoBeginLine();
// "uudecode: %s: short file": the data ended with the file, before its zero-length or end line.
void ReportShortFile(std::string_view source_name);
// "uudecode: %s: %s": the source could not be read, with the system's reason.
void ReportSourceReadFailed(std::string_view source_name, int error_number);
// "uudecode: could not open output file %s" on stderr, then "Error number was %d" on stdout.
void ReportOutputNotOpened(std::string_view name, int error_number);

}  // namespace talvenor
