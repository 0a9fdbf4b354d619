// SPDX-License-Identifier: MIT
// PKCompressFile(source, destination [, stem [, header flag [, mode [, dictionary size]]]]):
// compresses one file into another, optionally behind a CRC header, and reports the CRC.
//
// Every argument is checked before any file is opened: the count, the two names, and a stem
// that the interpreter would not take as a name (an incorrect call, 40). The source is then
// opened; the destination is opened by the job when the engine writes its first byte, after
// the engine has checked the mode and the dictionary size, so an unsupported size ("1") leaves
// an existing destination as it was. The header goes out first as a placeholder (its
// crc_field FF FF FF FF) and the CRC digits are written into it once the whole source has been
// read; a call that fails after that leaves the placeholder, so a damaged file never carries a
// valid-looking CRC. The destination is complete and closed before any stem variable is set.
// A large source may be compressed on several threads (compress_threads.h), to the same bytes.
#include <string>
#include <vector>

#include "brima/jobs/call_results.h"
#include "brima/functions/compress_options.h"
#include "brima/jobs/compress_threads.h"
#include "brima/jobs/crc_header.h"
#include "brima/jobs/file_jobs.h"
#include "brima/functions/function_table.h"
#include "brima/functions/stem_results.h"
#include "fileio/open.h"
#include "rexx/rexx_api.h"

using namespace brima;

REXX_ENTRY APIRET PKCompressFile(PCSZ, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
    if (argc < 2 || argc > 6) return rexx::INCORRECT_CALL;
    const rexx::Arg source = rexx::GetArg(argc, argv, 0);
    const rexx::Arg destination = rexx::GetArg(argc, argv, 1);
    if (source.omitted() || destination.omitted()) return rexx::INCORRECT_CALL;
    const CompressOptions options = SettleCompressOptions(argc, argv);
    if (options.want_stem && !IsUsableStem(options.stem)) return rexx::INCORRECT_CALL;

    fileio::File in;
    if (fileio::OpenSource(source.view(), &in) != 0)
        return rexx::Answer(result, RexxText(FileResult::SourceFailed));
    fileio::File out;
    CompressJobSettings settings{options.with_header, options.mode, options.dict_size};
    settings.threads = PkCompressThreads(fileno(in.stream));
    CompressJobOutcome outcome = CompressFileJob(in.stream, {destination.view(), &out}, settings);
    in.Close();
    FoldDestinationClose(&outcome.result, &outcome.error, out.Close());
    if (outcome.result != FileResult::Ok) return rexx::Answer(result, RexxText(outcome.result));

    if (options.want_stem) {
        std::vector<std::string> values{LowerCrcText(outcome.crc)};
        if (options.with_header)
            values.insert(values.end(), {CRC_HEADER_LENGTH_TEXT, CRC_HEADER_POSITION_TEXT});
        if (!SetStemResults(options.stem, values)) return rexx::INCORRECT_CALL;
    }
    return rexx::Answer(result, RexxText(FileResult::Ok));
}
REXX_ENTRY_ALIAS(PKCompressFile, PKCOMPRESSFILE);
