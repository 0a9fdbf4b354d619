// SPDX-License-Identifier: MIT
// Messages for the results of the file jobs.
#include "cli/outcome.h"

#include "cli/destination.h"
#include "cli/safe_output.h"

namespace brima::cli {

bool ReportOutcome(brima::FileResult result, int error, const std::string& detail,
                   const std::string& input, const std::string& output, Report* r) {
    using brima::FileResult;
    if (result == FileResult::Ok) return true;
    std::string text = brima::Meaning(result);
    const bool about_output =
        result == FileResult::DestinationFailed || result == FileResult::DestinationIsSource;
    if (result == FileResult::CrcMismatch) text = "data is damaged: " + text + detail;
    // Runs before the message is recorded, so output into a pipe whose reader is gone ends the run
    // as the pipe signal would.
    if (about_output) EndOnWriteSignal(error);
    // The system's reason replaces the whole text, any CRC wording and `detail` included; with
    // error 0 the table's meaning stands.
    if (error != 0) text = Reason(error);
    Fail(r, about_output ? output : input, text);
    r->status = CombineStatus(r->status, brima::ExitStatus(result));
    return false;
}

}  // namespace brima::cli
