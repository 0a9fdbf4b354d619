// brima crc: the CRC-32 of each file, as the compressor computes it over its input, one line
// per file in the form the checksum tools use:
//
//   cbf43926  digits.txt
//
// eight lower-case hexadecimal digits (leading zeros kept), two blanks, the name as given ("-"
// for standard input, which is also read when no file is named). The bytes go through the
// same read adapter as a compression. A file that cannot be opened or read gets an error line
// instead; the others are still done, and the exit status is then 20.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "brima/functions/call_results.h"
#include "brima/functions/crc32.h"
#include "brima/functions/file_adapters.h"
#include "cli/commands.h"
#include "cli/endpoints.h"
#include "cli/progress.h"
#include "cli/results.h"

namespace brima_cli {
namespace {

constexpr uint32_t CRC_READ_BLOCK = 64 * 1024;

// The CRC of one open stream; false (with an error line written) when it cannot be read.
bool CrcOfStream(std::FILE* stream, const std::string& shown, uint32_t* crc) {
    Progress progress = StartProgress("reading " + shown, KnownSize(stream));
    brima::FileCallbackContext ctx{1, stream, nullptr, brima::CRC32_START, false, false, 0, 0};
    std::vector<uint8_t> block(CRC_READ_BLOCK);
    uint64_t total = 0;
    for (;;) {
        uint32_t size = CRC_READ_BLOCK;
        const uint32_t got = brima::ReadSource(block.data(), &size, &ctx);
        if (got == 0) break;
        total += got;
        UpdateProgress(&progress, total);
    }
    const bool read_ok = !ctx.read_failed && !std::ferror(stream);
    FinishProgress(&progress, read_ok);
    if (!read_ok) {
        ReportError(shown, DescribeResult(brima::FileResult::SourceFailed, Command::CRC));
        return false;
    }
    *crc = ~ctx.crc;
    return true;
}

// The CRC of one operand. Standard input is read as it is and left open, so naming "-" twice
// reads it once and then finds it empty, as the checksum tools do.
bool CrcOf(const std::string& operand, uint32_t* crc) {
    const std::string shown = ShownName(operand, false);
    if (operand == STANDARD_STREAM) return CrcOfStream(stdin, shown, crc);
    fileio::File in;
    std::string reason;
    if (!OpenInput(operand, &in, &reason)) {
        ReportError(shown, std::string(DescribeResult(brima::FileResult::SourceFailed,
                                                      Command::CRC)) + ": " + reason);
        return false;
    }
    return CrcOfStream(in.stream, shown, crc);
}

}  // namespace

int RunCrc(const Invocation& inv) {
    std::vector<std::string> names = inv.operands;
    if (names.empty()) names.emplace_back(STANDARD_STREAM);
    bool all_read = true;
    for (const auto& name : names) {
        uint32_t crc = 0;
        if (!CrcOf(name, &crc)) {
            all_read = false;
            continue;
        }
        std::printf("%08x  %s\n", static_cast<unsigned>(crc), name.c_str());
    }
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        ReportError("standard output", "write error");
        return StatusOf(brima::FileResult::DestinationFailed);
    }
    return all_read ? 0 : StatusOf(brima::FileResult::SourceFailed);
}

}  // namespace brima_cli
