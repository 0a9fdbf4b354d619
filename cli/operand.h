// SPDX-License-Identifier: MIT
// What a FILE of the command line is, looked at (lstat) before it is opened, so that opening
// it never blocks and nothing but a regular file is replaced or removed.
//
// Where a result is written to a file named after the input (or with -o to a file), as gzip
// does and unless -f:
// - a symbolic link is skipped with a warning: its result would replace the link's name, and
//   --rm would remove the link and keep what it points to;
// - anything but a regular file (a FIFO, a socket, a device) is skipped with gzip's warning
//   "NAME is not a directory or a regular file - ignored", without being opened;
// - with --rm, a regular file with other hard links is skipped ("has N other links --
//   unchanged"): removing this name would not remove the data.
// A folder is always skipped with a warning, unless -r takes it apart. With -c and for -t, -l
// and --crc an input is only read, and any kind is read (a FIFO is then waited for).
//
// -r: each FOLDER operand stands for the files below it, found by lstat (links are never
// followed into folders), each folder's names in sorted order. Compressing takes the names
// that do not end in the suffix, the other actions only those that do; the others are passed
// over without a word, as gzip -r does.
#pragma once

#include <string>
#include <sys/stat.h>
#include <vector>

#include "cli/input.h"
#include "cli/options.h"
#include "cli/report.h"

namespace brima::cli {

// One piece of work of the run: a file to work on, or what an operand gave without any work
// (a folder that could not be read).
struct Operand {
    std::string file;
    bool done = false;  // `report` is the whole of it
    Report report;
};

// The operands of the run, with -r each folder replaced by the files below it.
std::vector<Operand> ExpandOperands(const Options& o, const std::vector<std::string>& files);

// Whether `file` (not "-") is written to a named file: the ones the rules above guard.
bool WritesNamedOutput(const Options& o, const std::string& file);

// The warning that skips a file of this status (`st` from lstat, or from fstat once it is
// open), or "" when it is to be worked on. `shown` is its name in messages.
std::string Skipped(const Options& o, const std::string& file, const std::string& shown,
                    const struct stat& st);

// How the input is to be opened after Skipped let it through (input.h).
OpenRules RulesFor(const Options& o, const std::string& file, const struct stat& looked_at);

// Looks at `file` and opens it into *in by the rules above: false after the warning that skips
// it or the error that stops it, in *r. "-" is standard input.
bool OpenOperand(const Options& o, const std::string& file, Input* in, Report* r);

// --rm: removes `file` only when it read a regular file and the name still leads to the file
// that was read (`read` is its fstat); a link followed with -f is removed, not what it leads
// to. "" when it was removed or read no regular file, else why it stays.
std::string RemoveSource(const std::string& file, const struct stat& read);

}  // namespace brima::cli
