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

    brima::BufferedFile in;
    if (!OpenInput(in_name, &in, &reason)) {
        return Refuse(inv, brima::FileResult::SourceFailed, reason);
    }
    const bool to_stdout = out_name == STANDARD_STREAM;
    const bool to_terminal = to_stdout && isatty(STDOUT_FILENO) == 1;
    if (to_terminal || OutputIsSource(in.file, out_name)) {
        return Refuse(inv, brima::FileResult::DestinationFailed,
                      to_terminal ? "refusing to write compressed data to a terminal"
                                  : "it is the source file");
    }
    brima::BufferedFile out;
    if (!OpenOutput(out_name, &out, &reason)) {
        return Refuse(inv, brima::FileResult::DestinationFailed, reason);
    }
    const bool spooled = to_stdout && inv.with_header;
    brima::BufferedFile spool;
    if (spooled && !OpenSpool(&spool, &reason)) {
        return Refuse(inv, brima::FileResult::DestinationFailed, reason);
    }

    Progress progress = StartProgress("compressing " + ShownName(in_name, false),
                                      KnownSize(in.file));
    const brima::CompressJobSettings settings{inv.with_header, inv.mode, inv.dict_size};
    brima::CompressJobOutcome outcome = brima::CompressFileJob(
        in.file, spooled ? spool.file : out.file, settings, ObserverFor(&progress));
    FinishProgress(&progress, outcome.result == brima::FileResult::Ok);
    in.Close();
    if (spooled) {
        const bool copied = CopySpool(spool.file, out.file);
        spool.Close();
        brima::FoldDestinationClose(&outcome.result, &outcome.error, copied ? 0 : EIO);
    }
    brima::FoldDestinationClose(&outcome.result, &outcome.error, out.Close());

    if (outcome.result != brima::FileResult::Ok) ReportResult(inv, outcome.result, "");
    return StatusOf(outcome.result);
}

}  // namespace brima_cli
