// SPDX-License-Identifier: MIT
// What the command makes of a file job's result (call_results.h): nothing when it succeeded,
// else one message naming the file the failure concerns (the input for a read or a format
// fault, the output for a write) with the meaning from the results table and the system's
// reason where there is one. A CRC mismatch says that the data is damaged.
#pragma once

#include <string>

#include "brima/jobs/call_results.h"
#include "cli/report.h"

namespace brima::cli {

// True when the job succeeded; else false after the message (and the table's exit status)
// in *r. `detail` is added to a CRC mismatch's message.
bool ReportOutcome(brima::FileResult result, int error, const std::string& detail,
                   const std::string& input, const std::string& output, Report* r);

}  // namespace brima::cli
