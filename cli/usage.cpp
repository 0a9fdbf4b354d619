// Help and version texts.
#include "cli/usage.h"

#include <cstdio>

#include "cli/results.h"

#ifndef BRIMA_VERSION
#error "the build defines BRIMA_VERSION"
#endif

namespace brima_cli {
namespace {

constexpr const char HELP_TEXT[] =
    "Usage: brima compress [-n] [-b] [-d SIZE] IN OUT\n"
    "       brima decompress [-n] IN OUT\n"
    "       brima crc [FILE...]\n"
    "       brima --help | --version\n"
    "\n"
    "Compresses a file into the BRIMA stream format and back, byte for byte as the REXX\n"
    "functions PKCompressFile and PKDecompressFile do. IN or OUT may be '-' for standard\n"
    "input or output.\n"
    "\n"
    "compress     writes the 12-byte CRC header and then the stream (text mode, 4096-byte\n"
    "             dictionary unless told otherwise)\n"
    "  -n, --no-header        write the stream alone, without the CRC header\n"
    "  -b, --binary           binary literal mode instead of text mode\n"
    "  -d, --dictionary SIZE  dictionary size: 1024, 2048 or 4096 (default)\n"
    "decompress   restores the data and checks it against the header's CRC\n"
    "  -n, --no-header        IN holds the stream alone, without the CRC header\n"
    "crc          prints the CRC-32 of each FILE (standard input when none is named) as\n"
    "             eight lower-case hexadecimal digits, two blanks and the name\n"
    "\n"
    "Exit status: 0 success; 1 unsupported dictionary size, or bad dictionary-size byte;\n"
    "2 bad mode byte; 3 input too short; 4 stream truncated; 20 source cannot be opened or\n"
    "read; 21 destination cannot be created or written; 22 out of memory; 30 CRC mismatch\n"
    "(the output is kept); 64 usage error.\n";

}  // namespace

void PrintHelp() { std::fputs(HELP_TEXT, stdout); }

void PrintVersion() { std::printf("brima %s\n", BRIMA_VERSION); }

void PrintUsageError(std::string_view error) {
    ReportError("", error);
    std::fputs("Try 'brima --help' for more information.\n", stderr);
}

}  // namespace brima_cli
