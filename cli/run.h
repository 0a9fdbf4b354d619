// SPDX-License-Identifier: MIT
// Working on every FILE of the command line: one after the other, or with -T several at once,
// and in both cases each file's messages and output written in the order the files were
// named, so a run with threads prints exactly what the same run without them prints.
//
// Files are worked on one at a time whenever standard input or standard output carries data
// (-c, a FILE "-", -o -): those streams cannot be shared. The progress line is shown only
// when one file is worked on at a time.
#pragma once

#include "cli/options.h"

namespace brima::cli {

// Returns the run's exit status (report.h).
int RunFiles(const Options& o);

}  // namespace brima::cli
