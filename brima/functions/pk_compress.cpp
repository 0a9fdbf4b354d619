// PKCompressFile(source, destination [, stem [, header flag [, mode [, dictionary size]]]]):
// compresses one file into another, optionally behind a CRC header, and reports the CRC.
//
// The header goes out first as a placeholder (its crc_field FF FF FF FF) and the CRC digits
// are written into it once the whole source has been read; a call that fails leaves the
// placeholder, so a damaged file never carries a valid-looking CRC. The destination is
// complete and closed before any stem variable is set.
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "brima/engine/brima_engine.h"
#include "brima/functions/call_results.h"
#include "brima/functions/compress_options.h"
#include "brima/functions/crc32.h"
#include "brima/functions/crc_header.h"
#include "brima/functions/file_adapters.h"
#include "brima/functions/file_streams.h"
#include "brima/functions/stem_results.h"
#include "rexx/rexx_api.h"

using namespace brima;

namespace {

bool WriteBytes(std::FILE* f, const uint8_t* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        if (std::fputc(bytes[i], f) == EOF) return false;
    return true;
}

bool FillCrcField(std::FILE* f, uint32_t crc) {
    const auto field = CrcFieldBytes(crc);
    return std::fseek(f, CRC_HEADER_CRC_POSITION - 1, SEEK_SET) == 0 &&
           WriteBytes(f, field.data(), field.size());
}

}  // namespace

REXX_ENTRY APIRET PKCompressFile(PCSZ, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
    if (argc < 2 || argc > 6) return rexx::INCORRECT_CALL;
    const rexx::Arg source = rexx::GetArg(argc, argv, 0);
    const rexx::Arg destination = rexx::GetArg(argc, argv, 1);
    if (source.omitted() || destination.omitted()) return rexx::INCORRECT_CALL;
    const CompressOptions options = SettleCompressOptions(argc, argv);
    if (options.want_stem && !StemFitsNameBuffer(options.stem)) return rexx::INCORRECT_CALL;

    BufferedFile in;
    if (!OpenSourceFile(source.view(), &in)) return Answer(result, RESULT_TEXT_SOURCE_FAILED);
    BufferedFile out;
    if (!OpenDestinationFile(destination.view(), &out))
        return Answer(result, RESULT_TEXT_DESTINATION_FAILED);
    bool write_ok = true;
    if (options.with_header)
        write_ok = WriteBytes(out.file, CRC_HEADER_PLACEHOLDER.data(), CRC_HEADER_PLACEHOLDER.size());

    std::unique_ptr<CompressWork> work(new (std::nothrow) CompressWork);
    if (!work) return Answer(result, RESULT_TEXT_NO_WORK_AREA);

    FileCallbackContext ctx{1, in.file, out.file, CRC32_START, false, false};
    const uint32_t code = CompressStream(ReadSource, WriteDestination, work.get(), &ctx,
                                         &options.mode, &options.dict_size);
    work.reset();
    const bool read_ok = !ctx.read_failed && !std::ferror(in.file);
    in.Close();
    const uint32_t crc = ~ctx.crc;
    write_ok = write_ok && !ctx.write_failed;
    if (code == RESULT_OK && read_ok && write_ok && options.with_header)
        write_ok = FillCrcField(out.file, crc);
    write_ok = out.Close() && write_ok;
    if (!read_ok) return Answer(result, RESULT_TEXT_SOURCE_FAILED);
    if (!write_ok) return Answer(result, RESULT_TEXT_DESTINATION_FAILED);
    if (code != RESULT_OK) return Answer(result, std::to_string(code));

    if (options.want_stem) {
        std::vector<std::string> values{LowerCrcText(crc)};
        if (options.with_header)
            values.insert(values.end(), {CRC_HEADER_LENGTH_TEXT, CRC_HEADER_POSITION_TEXT});
        if (!SetStemResults(options.stem, values)) return rexx::INCORRECT_CALL;
    }
    return Answer(result, RESULT_TEXT_OK);
}
REXX_ENTRY_ALIAS(PKCompressFile, PKCOMPRESSFILE);
