// SPDX-License-Identifier: MIT
// The texts `brima` prints about itself: --help, --version, and a usage error with the
// pointer to --help. The version is the project's, given by the build (BRIMA_VERSION).
#pragma once

#include <string_view>

namespace brima::cli {

void PrintHelp();
void PrintVersion();
// "brima: <error>" and "Try 'brima --help' for more information." on standard error.
void PrintUsageError(std::string_view error);

}  // namespace brima::cli
