// SPDX-License-Identifier: MIT
// What the work on one FILE says: its exit status and the text it has for standard output
// and standard error, gathered so that files worked on at once are still reported in the
// order they were named.
//
// Exit statuses are gzip's: 0 success, 2 a warning (the work was done, something is odd), 1 an
// error (this file was not done). A run exits with 1 when any file had an error, else with 2
// when any had a warning, else 0. Every message is one line: "brima: NAME: what happened",
// the name shown as names.h says.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "brima/jobs/call_results.h"

namespace brima::cli {

// Success and error are the statuses of the results table; a warning is the command's own (no
// job result is one).
inline constexpr int STATUS_OK = brima::EXIT_SUCCESS_STATUS;
inline constexpr int STATUS_ERROR = brima::EXIT_FAILURE_STATUS;
inline constexpr int STATUS_WARNING = 2;

struct Report {
    int status = STATUS_OK;
    std::string out;  // for standard output (listing and CRC lines)
    std::string err;  // for standard error
};

// The run's status after one more file's.
int CombineStatus(int run, int file);

// "brima: subject: text" (or "brima: text" when subject is empty) and a newline.
std::string MessageLine(std::string_view subject, std::string_view text);

// An error: status 1 and the message.
void Fail(Report* r, std::string_view subject, std::string_view text);
// A warning: status 2 (unless worse already) and the message, unless quiet.
void Warn(Report* r, int verbosity, std::string_view subject, std::string_view text);
// A note that only -v shows.
void Note(Report* r, int verbosity, std::string_view subject, std::string_view text);

// "62.3%": the share of space saved (1 - compressed / original), as gzip shows it.
std::string SavedShare(uint64_t original, uint64_t compressed);

// Writes a report's texts to the standard streams, standard output first, and returns the
// file's status: an error, with a message, when its listing could not be written.
int Emit(const Report& r);

}  // namespace brima::cli
