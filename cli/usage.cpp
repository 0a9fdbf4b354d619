// Help and version texts.
#include "cli/usage.h"

#include <cstdio>
#include <string>

#include "cli/report.h"

#ifndef BRIMA_VERSION
#error "the build defines BRIMA_VERSION"
#endif

namespace brima::cli {
namespace {

constexpr const char HELP_TEXT[] =
    "Usage: brima [OPTION]... [FILE]...\n"
    "Compress each FILE into FILE.cmp, keeping FILE: the BRIMA stream behind a\n"
    "CRC-32 header, byte for byte as the REXX function PKCompressFile writes it.\n"
    "With no FILE, or when FILE is -, read standard input, write standard output.\n"
    "\n"
    "What to do (the last one given counts):\n"
    "  -d, --decompress      restore FILE.cmp to FILE (also when called as unbrima)\n"
    "  -t, --test            decode each FILE and check its CRC; write nothing\n"
    "  -l, --list            list compressed and original size, space saved, CRC,\n"
    "                        mode, dictionary size and name (decodes each FILE)\n"
    "      --crc             print the CRC-32 of each FILE as sha256sum prints sums\n"
    "Where the result goes:\n"
    "  -c, --stdout          write to standard output; keep every FILE\n"
    "  -o, --output=NAME     write the one FILE's result to NAME (- for stdout)\n"
    "  -S, --suffix=.SUF     use .SUF instead of .cmp\n"
    "  -f, --force           overwrite outputs; write compressed data to a terminal\n"
    "  -k, --keep            keep each FILE (the default)\n"
    "      --rm              remove each FILE once its result is complete and synced\n"
    "  -r, --recursive       take each FOLDER for the files below it (to compress:\n"
    "                        those without the suffix; else those with it)\n"
    "How to compress:\n"
    "  -n, --no-header       no CRC header: the stream alone (also when restoring)\n"
    "  -b, --binary          code literals as plain bytes instead of text mode\n"
    "  -D, --dictionary=SIZE dictionary size 1024, 2048 or 4096 (the default)\n"
    "  -1 ... -9             compression level: -1 (--fast) fastest and largest, -6 the\n"
    "                        default (PKCompressFile's stream), -9 (--best) the\n"
    "                        smallest (several times slower); -7 to -9 choose mode\n"
    "                        and size themselves unless -b or -D name them; only -6\n"
    "                        runs on several threads\n"
    "Running:\n"
    "  -T, --threads=N       work on N files at once (0: one per processor); output\n"
    "                        and messages still come in the order of the files; with\n"
    "                        one FILE, compress or restore it on N threads (the same\n"
    "                        bytes; a file of 4 MiB or more uses every processor\n"
    "                        without -T)\n"
    "  -v, --verbose         one line per file with the space saved\n"
    "  -q, --quiet           no warnings and no progress line\n"
    "  -h, --help            show this help and exit\n"
    "  -V, --version         show the version and exit\n"
    "\n"
    "An existing output is never overwritten without -f. Each output is written\n"
    "into a temporary file beside it and put in place once complete, only where\n"
    "nothing has appeared meanwhile; a failure or a signal removes it. A restored\n"
    "file whose CRC does not match is not kept. Files laid end to end (cat a.cmp\n"
    "b.cmp) are restored as one. Without -f, symbolic links, FIFOs, devices and\n"
    "(with --rm) files with other hard links are skipped with a warning.\n"
    "\n"
    "Exit status: 0 success, 1 an error, 2 a warning (such as trailing garbage).\n";

}  // namespace

void PrintHelp() { std::fputs(HELP_TEXT, stdout); }

void PrintVersion() { std::printf("brima %s\n", BRIMA_VERSION); }

void PrintUsageError(std::string_view error) {
    std::fputs(MessageLine("", error).c_str(), stderr);
    std::fputs("Try 'brima --help' for more information.\n", stderr);
}

}  // namespace brima::cli
