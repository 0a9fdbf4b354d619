// Exit statuses of `brima` and the one line it writes to standard error for each.
//
// A compress or decompress run exits with the number that PKCompressFile or PKDecompressFile
// would have answered for the same files: 0 success, 1 to 4 the engine's codes, 20 source,
// 21 destination, 22 no memory, 30 CRC mismatch. The statuses are read from the REXX texts
// of call_results.h, so the two cannot drift apart. A usage error exits with 64, outside
// that range. `brima crc` exits with 0, or 20 when a file could not be read.
#pragma once

#include <string>
#include <string_view>

#include "brima/functions/call_results.h"
#include "cli/command_line.h"

namespace brima_cli {

inline constexpr int EXIT_USAGE = 64;

// The decimal value of a result text ("21" gives 21).
constexpr int ExitStatusOf(std::string_view result) {
    int value = 0;
    for (char c : result) value = value * 10 + (c - '0');
    return value;
}

// The exit status of a job's result: the number its REXX text gives.
constexpr int StatusOf(brima::FileResult result) { return ExitStatusOf(brima::RexxText(result)); }

// What a failed result means for the command that got it ("" for a result without one).
const char* DescribeResult(brima::FileResult result, Command command);

// Reports a failed result of compress or decompress in one line, naming what it concerns
// (the source, the destination, the dictionary size); detail, when not empty, is appended.
void ReportResult(const Invocation& inv, brima::FileResult result, std::string_view detail);

// What to append to a failed job's message: the system's text for its errno, or for a
// destination that is the source the table's meaning; "" when there is nothing to add.
std::string FailureDetail(brima::FileResult result, int error);

// ReportResult, then the exit status of that result: `return Refuse(inv, result, why);`.
inline int Refuse(const Invocation& inv, brima::FileResult result, std::string_view detail) {
    ReportResult(inv, result, detail);
    return StatusOf(result);
}

// Writes "brima: subject: text" (or "brima: text" with an empty subject) and a newline to
// standard error.
void ReportError(std::string_view subject, std::string_view text);

// The name to show for an operand: "standard input" or "standard output" for "-".
std::string ShownName(std::string_view operand, bool is_output);

}  // namespace brima_cli
