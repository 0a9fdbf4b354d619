// SPDX-License-Identifier: MIT
// The options of `brima`, written once: getopt_long's short and long forms (cli/options.cpp)
// and the option lines of --help (cli/usage.cpp) are made from this table, and a test checks
// that the man page (cli/brima.1) and the README's option table name exactly its options.
//
// A new option is one row here, its case in Apply (cli/options.cpp), and its lines in the man
// page and the README.
#pragma once

namespace brima::cli {

// Long options that have no short form get codes above the character range.
enum LongOnly : int { OPT_RM = 256, OPT_CRC };

// The headings of --help, in the order they are printed.
enum class OptionGroup { ACTION, DESTINATION, COMPRESSION, RUNNING };

struct OptionGroupTitle {
    OptionGroup group;
    const char* title;
};

inline constexpr OptionGroupTitle OPTION_GROUP_TITLES[] = {
    {OptionGroup::ACTION, "What to do (the last one given counts):"},
    {OptionGroup::DESTINATION, "Where the result goes:"},
    {OptionGroup::COMPRESSION, "How to compress:"},
    {OptionGroup::RUNNING, "Running:"},
};

struct OptionRow {
    int code;           // the short option's letter, or a LongOnly code
    const char* name;   // the long name, or nullptr
    const char* alias;  // a second long name, not shown by --help, or nullptr
    const char* value;  // the value's name in --help ("NAME"); nullptr: takes none
    OptionGroup group;
    const char* help;  // --help's text; each '\n' starts a continuation line; nullptr: the
                       // row is covered by the entry of a row above it
    const char* shown = nullptr;  // --help's option column when not "-x, --name=VALUE"
};

// Rows of one group stand together, in the order --help shows them.
inline constexpr OptionRow OPTION_TABLE[] = {
    {'d', "decompress", "uncompress", nullptr, OptionGroup::ACTION,
     "restore FILE.cmp to FILE (also when called as unbrima)"},
    {'t', "test", nullptr, nullptr, OptionGroup::ACTION,
     "decode each FILE and check its CRC; write nothing"},
    {'l', "list", nullptr, nullptr, OptionGroup::ACTION,
     "list compressed and original size, space saved, CRC,\n"
     "mode, dictionary size and name (decodes each FILE)"},
    {OPT_CRC, "crc", nullptr, nullptr, OptionGroup::ACTION,
     "print the CRC-32 of each FILE as sha256sum prints sums"},

    {'c', "stdout", "to-stdout", nullptr, OptionGroup::DESTINATION,
     "write to standard output; keep every FILE"},
    {'o', "output", nullptr, "NAME", OptionGroup::DESTINATION,
     "write the one FILE's result to NAME (- for stdout)"},
    {'S', "suffix", nullptr, ".SUF", OptionGroup::DESTINATION, "use .SUF instead of .cmp"},
    {'f', "force", nullptr, nullptr, OptionGroup::DESTINATION,
     "overwrite outputs; write compressed data to a terminal"},
    {'k', "keep", nullptr, nullptr, OptionGroup::DESTINATION, "keep each FILE (the default)"},
    {OPT_RM, "rm", nullptr, nullptr, OptionGroup::DESTINATION,
     "remove each FILE once its result is complete and synced"},
    {'r', "recursive", nullptr, nullptr, OptionGroup::DESTINATION,
     "take each FOLDER for the files below it (to compress:\n"
     "those without the suffix; else those with it)"},

    {'n', "no-header", nullptr, nullptr, OptionGroup::COMPRESSION,
     "no CRC header: the stream alone (also when restoring)"},
    {'b', "binary", nullptr, nullptr, OptionGroup::COMPRESSION,
     "code literals as plain bytes instead of text mode"},
    {'D', "dictionary", nullptr, "SIZE", OptionGroup::COMPRESSION,
     "dictionary size 1024, 2048 or 4096 (the default)"},
    // The levels share one entry of --help, given on the first of them.
    {'1', "fast", nullptr, nullptr, OptionGroup::COMPRESSION,
     "compression level: -1 (--fast) fastest and largest, -6 the\n"
     "default (PKCompressFile's stream), -9 (--best) the\n"
     "smallest (several times slower); -7 to -9 choose mode\n"
     "and size themselves unless -b or -D name them; only -6\n"
     "runs on several threads",
     "-1 ... -9"},
    {'2', nullptr, nullptr, nullptr, OptionGroup::COMPRESSION, nullptr},
    {'3', nullptr, nullptr, nullptr, OptionGroup::COMPRESSION, nullptr},
    {'4', nullptr, nullptr, nullptr, OptionGroup::COMPRESSION, nullptr},
    {'5', nullptr, nullptr, nullptr, OptionGroup::COMPRESSION, nullptr},
    {'6', nullptr, nullptr, nullptr, OptionGroup::COMPRESSION, nullptr},
    {'7', nullptr, nullptr, nullptr, OptionGroup::COMPRESSION, nullptr},
    {'8', nullptr, nullptr, nullptr, OptionGroup::COMPRESSION, nullptr},
    {'9', "best", nullptr, nullptr, OptionGroup::COMPRESSION, nullptr},

    {'T', "threads", nullptr, "N", OptionGroup::RUNNING,
     "work on N files at once (0: one per processor); output\n"
     "and messages still come in the order of the files; with\n"
     "one FILE, compress or restore it on N threads (the same\n"
     "bytes; a file of 4 MiB or more uses every processor\n"
     "without -T)"},
    {'v', "verbose", nullptr, nullptr, OptionGroup::RUNNING,
     "one line per file with the space saved"},
    {'q', "quiet", nullptr, nullptr, OptionGroup::RUNNING, "no warnings and no progress line"},
    {'h', "help", nullptr, nullptr, OptionGroup::RUNNING, "show this help and exit"},
    {'V', "version", nullptr, nullptr, OptionGroup::RUNNING, "show the version and exit"},
};

// Whether the row has a short form (a letter or digit) besides its long name.
constexpr bool HasShortForm(const OptionRow& row) { return row.code > 0 && row.code < 256; }

}  // namespace brima::cli
