// PKDecompressFile(source, destination, stem, header flag): restores a file from the
// compressed stream, optionally behind a CRC header whose CRC text it checks, and reports the
// CRC texts in the stem.
//
// The destination is complete and closed before any stem variable is set, so a rejected stem
// or a CRC mismatch leaves the restored file in place. Every argument is required; a wrong
// count, an omitted argument or a stem that cannot fit the name buffer is an incorrect call,
// found before anything is opened.
#include <string>
#include <vector>

#include "brima/functions/call_results.h"
#include "brima/functions/crc_header.h"
#include "brima/functions/file_jobs.h"
#include "brima/functions/file_streams.h"
#include "brima/functions/rexx_answer.h"
#include "brima/functions/stem_results.h"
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
    if (!StemFitsNameBuffer(stem.view())) return rexx::INCORRECT_CALL;
    const bool with_header = flag.first() == '1';

    BufferedFile in;
    if (!OpenSourceFile(source.view(), &in)) return Answer(result, FileResult::SourceFailed);
    CrcHeader header{};
    if (with_header) header = ReadCrcHeader(in.file);
    BufferedFile out;
    if (!OpenDestinationFile(destination.view(), &out))
        return Answer(result, FileResult::DestinationFailed);

    DecompressJobOutcome outcome =
        DecompressFileJob(in.file, out.file, with_header ? &header : nullptr);
    in.Close();
    FoldDestinationClose(&outcome.result, &outcome.error, out.Close());
    if (outcome.result != FileResult::Ok && outcome.result != FileResult::CrcMismatch)
        return Answer(result, outcome.result);

    std::vector<std::string> values{outcome.computed_text};
    if (with_header) {
        values.insert(values.end(), {CRC_HEADER_LENGTH_TEXT, CRC_HEADER_POSITION_TEXT,
                                     outcome.header_crc_text});
    }
    if (!SetStemResults(stem.view(), values)) return rexx::INCORRECT_CALL;
    return Answer(result, outcome.result);
}
REXX_ENTRY_ALIAS(PKDecompressFile, PKDECOMPRESSFILE);
