// brima compress: the same file job as PKCompressFile, so a named OUT holds exactly the bytes
// PKCompressFile writes for the same options, and standard output receives the same bytes
// (through the spool when the header is on; see endpoints.h).
//
// Before anything is created the run refuses an OUT that is the input itself (opening it
// would truncate the data being read) and compressed data bound for a terminal.
#include <cerrno>
#include <string>
#include <unistd.h>

#include "brima/functions/call_results.h"
#include "brima/functions/file_jobs.h"
#include "cli/commands.h"
#include "cli/endpoints.h"
#include "cli/progress.h"
#include "cli/results.h"

namespace brima_cli {

int RunCompress(const Invocation& inv) {
    const std::string& in_name = inv.operands[0];
    const std::string& out_name = inv.operands[1];
    std::string reason;

    fileio::File in;
    if (!OpenInput(in_name, &in, &reason)) {
        return Refuse(inv, brima::FileResult::SourceFailed, reason);
    }
    const bool to_stdout = out_name == STANDARD_STREAM;
    const bool to_terminal = to_stdout && isatty(STDOUT_FILENO) == 1;
    if (to_terminal || OutputIsSource(in.stream, out_name)) {
        return to_terminal ? Refuse(inv, brima::FileResult::DestinationFailed,
                                    "refusing to write compressed data to a terminal")
                           : Refuse(inv, brima::FileResult::DestinationIsSource,
                                    brima::Meaning(brima::FileResult::DestinationIsSource));
    }
    fileio::File out;
    if (!OpenOutput(out_name, &out, &reason)) {
        return Refuse(inv, brima::FileResult::DestinationFailed, reason);
    }
    const bool spooled = to_stdout && inv.with_header;
    fileio::File spool;
    if (spooled && !OpenSpool(&spool, &reason)) {
        return Refuse(inv, brima::FileResult::DestinationFailed, reason);
    }

    Progress progress = StartProgress("compressing " + ShownName(in_name, false),
                                      KnownSize(in.stream));
    const brima::CompressJobSettings settings{inv.with_header, inv.mode, inv.dict_size};
    brima::CompressJobOutcome outcome = brima::CompressFileJob(
        in.stream, {out_name, spooled ? &spool : &out}, settings, ObserverFor(&progress));
    FinishProgress(&progress, outcome.result == brima::FileResult::Ok);
    in.Close();
    if (spooled) {
        const bool copied = CopySpool(spool.stream, out.stream);
        spool.Close();
        brima::FoldDestinationClose(&outcome.result, &outcome.error, copied ? 0 : EIO);
    }
    brima::FoldDestinationClose(&outcome.result, &outcome.error, out.Close());

    if (outcome.result != brima::FileResult::Ok)
        ReportResult(inv, outcome.result, FailureDetail(outcome.result, outcome.error));
    return StatusOf(outcome.result);
}

}  // namespace brima_cli
