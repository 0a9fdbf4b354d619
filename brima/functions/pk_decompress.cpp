// SPDX-License-Identifier: MIT
// PKDecompressFile(source, destination, stem, header flag): restores a file from the
// compressed stream, optionally behind a CRC header whose CRC text it checks, and reports the
// CRC texts in the stem.
//
// Every argument is required, and all are checked before any file is opened: a wrong count, an
// omitted argument or a stem that the interpreter would not take as a name is an incorrect
// call (40). The destination is opened by the job only once the header (with the flag) and the
// stream's first bytes were found valid, so results 1 to 3 leave an existing destination as it
// was. It is complete and closed before any stem variable is set, so a CRC mismatch leaves the
// restored file in place. A large source may be restored on several threads (compress_threads.h),
// to the same bytes.
#include <string>
#include <vector>

#include "brima/jobs/call_results.h"
#include "brima/jobs/compress_threads.h"
#include "brima/jobs/crc_header.h"
#include "brima/jobs/file_jobs.h"
#include "brima/functions/function_table.h"
#include "brima/functions/stem_results.h"
#include "fileio/open.h"
#include "rexx/rexx_api.h"

using namespace brima;

REXX_ENTRY APIRET PKDecompressFile(PCSZ, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
    if (argc != 4) return rexx::INCORRECT_CALL;
    const rexx::Arg source = rexx::GetArg(argc, argv, 0);
    const rexx::Arg destination = rexx::GetArg(argc, argv, 1);
    const rexx::Arg stem = rexx::GetArg(argc, argv, 2);
    const rexx::Arg flag = rexx::GetArg(argc, argv, 3);
    if (source.omitted() || destination.omitted() || stem.omitted() || flag.omitted())
        return rexx::INCORRECT_CALL;
    if (!IsUsableStem(stem.view())) return rexx::INCORRECT_CALL;
    const bool with_header = flag.first() == '1';

    fileio::File in;
    if (fileio::OpenSource(source.view(), &in) != 0)
        return rexx::Answer(result, RexxText(FileResult::SourceFailed));
    fileio::File out;
    DecompressJobOutcome outcome =
        DecompressFileJob(in.stream, {destination.view(), &out}, with_header, {},
                          PkDecompressThreads(fileno(in.stream)));
    in.Close();
    FoldDestinationClose(&outcome.result, &outcome.error, out.Close());
    if (outcome.result != FileResult::Ok && outcome.result != FileResult::CrcMismatch)
        return rexx::Answer(result, RexxText(outcome.result));

    std::vector<std::string> values{outcome.computed_text};
    if (with_header) {
        values.insert(values.end(),
                      {CRC_HEADER_LENGTH_TEXT, CRC_HEADER_POSITION_TEXT, outcome.header_crc_text});
    }
    if (!SetStemResults(stem.view(), values)) return rexx::INCORRECT_CALL;
    return rexx::Answer(result, RexxText(outcome.result));
}
REXX_ENTRY_ALIAS(PKDecompressFile, PKDECOMPRESSFILE);
