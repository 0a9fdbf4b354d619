// SPDX-License-Identifier: MIT
// Help and version texts; --help's option lines come from OPTION_TABLE.
#include "cli/usage.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "cli/option_table.h"
#include "cli/report.h"

#ifndef BRIMA_VERSION
#error "the build defines BRIMA_VERSION"
#endif

namespace brima::cli {
namespace {

// Builds and prints the program's own texts. HelpText joins a fixed head, one titled section per
// option group and a fixed tail, with OptionLines laying out each row that has help text. Help and
// version go to standard output, a usage error to standard error.
constexpr const char HELP_HEAD[] =
    "Usage: brima [OPTION]... [FILE]...\n"
    "Compress each FILE into FILE.cmp, keeping FILE: the BRIMA stream behind a\n"
    "CRC-32 header, byte for byte as the REXX function PKCompressFile writes it.\n"
    "With no FILE, or when FILE is -, read standard input, write standard output.\n"
    "\n";

constexpr const char HELP_TAIL[] =
    "\n"
    "An existing output is never overwritten without -f. Each output is written\n"
    "into a temporary file beside it and put in place once complete, only where\n"
    "nothing has appeared meanwhile; a failure or a signal removes it. A restored\n"
    "file whose CRC does not match is not kept. Files laid end to end (cat a.cmp\n"
    "b.cmp) are restored as one. Without -f, symbolic links, FIFOs, devices and\n"
    "(with --rm) files with other hard links are skipped with a warning.\n"
    "\n"
    "Exit status: 0 success, 1 an error, 2 a warning (such as trailing garbage).\n";

// The column where an option's text starts.
constexpr size_t HELP_TEXT_COLUMN = 24;

// "  -D, --dictionary=SIZE dictionary size ...", continuation lines under the text.
std::string OptionLines(const OptionRow& row) {
    std::string line = "  ";
    if (row.shown != nullptr) {
        line += row.shown;
    } else {
        // Four spaces stand in for "-D, ", so long names line up whether or not a row has a short
        // form.
        line += HasShortForm(row) ? std::string("-") + static_cast<char>(row.code) + ", " : "    ";
        if (row.name != nullptr) line += std::string("--") + row.name;
        if (row.value != nullptr) line += std::string("=") + row.value;
    }
    // At least one space parts the option from its text. "  -D, --dictionary=SIZE" has 23
    // characters and is padded to 24; one of 30 grows to 31, so its text starts further right
    // while continuation lines still start at column 24.
    line.resize(std::max(line.size() + 1, HELP_TEXT_COLUMN), ' ');
    // row.help must not be null here; HelpText leaves such rows out before calling.
    for (const char* text = row.help; *text != '\0'; ++text) {
        line += *text;
        if (*text == '\n') line.append(HELP_TEXT_COLUMN, ' ');
    }
    return line + '\n';
}

std::string HelpText() {
    std::string text = HELP_HEAD;
    // Sections follow the order of the titles. The whole option table is scanned for each group,
    // so a group's rows need not be adjacent.
    for (const OptionGroupTitle& group : OPTION_GROUP_TITLES) {
        text += std::string(group.title) + '\n';
        for (const OptionRow& row : OPTION_TABLE)
            if (row.group == group.group && row.help != nullptr) text += OptionLines(row);
    }
    return text + HELP_TAIL;
}

}  // namespace

void PrintHelp() { std::fputs(HelpText().c_str(), stdout); }

void PrintVersion() { std::printf("brima %s\n", BRIMA_VERSION); }

void PrintUsageError(std::string_view error) {
    std::fputs(MessageLine("", error).c_str(), stderr);
    std::fputs("Try 'brima --help' for more information.\n", stderr);
}

}  // namespace brima::cli
