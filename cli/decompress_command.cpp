// brima decompress: the same file job as PKDecompressFile. With the header (the default) the
// CRC of the restored data is checked against it; a mismatch exits with 30 and keeps the
// output, as PKDecompressFile keeps its file, so a pipeline must look at the exit status.
#include <string>

#include "brima/functions/call_results.h"
#include "brima/functions/file_jobs.h"
#include "cli/commands.h"
#include "cli/endpoints.h"
#include "cli/progress.h"
#include "cli/results.h"

namespace brima_cli {

int RunDecompress(const Invocation& inv) {
    const std::string& in_name = inv.operands[0];
    const std::string& out_name = inv.operands[1];
    std::string reason;

    fileio::File in;
    if (!OpenInput(in_name, &in, &reason)) {
        return Refuse(inv, brima::FileResult::SourceFailed, reason);
    }
    if (OutputIsSource(in.stream, out_name)) {
        return Refuse(inv, brima::FileResult::DestinationIsSource,
                                    brima::Meaning(brima::FileResult::DestinationIsSource));
    }
    fileio::File out;
    if (!OpenOutput(out_name, &out, &reason)) {
        return Refuse(inv, brima::FileResult::DestinationFailed, reason);
    }

    Progress progress = StartProgress("decompressing " + ShownName(in_name, false),
                                      KnownSize(in.stream));
    brima::DecompressJobOutcome outcome =
        brima::DecompressFileJob(in.stream, {out_name, &out}, inv.with_header,
                                 ObserverFor(&progress));
    FinishProgress(&progress, outcome.result == brima::FileResult::Ok);
    in.Close();
    brima::FoldDestinationClose(&outcome.result, &outcome.error, out.Close());

    if (outcome.result == brima::FileResult::CrcMismatch) {
        ReportResult(inv, outcome.result,
                     "restored data " + outcome.computed_text + ", header " + outcome.header_crc_text);
    } else if (outcome.result != brima::FileResult::Ok) {
        ReportResult(inv, outcome.result, FailureDetail(outcome.result, outcome.error));
    }
    return StatusOf(outcome.result);
}

}  // namespace brima_cli
