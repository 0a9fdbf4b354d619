// The three commands of `brima`. Each takes a checked Invocation, does its work, writes at
// most one error line per failure to standard error, and returns the exit status.
#pragma once

#include "cli/command_line.h"

namespace brima_cli {

int RunCompress(const Invocation& inv);
int RunDecompress(const Invocation& inv);
int RunCrc(const Invocation& inv);

}  // namespace brima_cli
