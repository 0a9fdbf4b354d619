// The texts `brima` prints about itself: --help, --version, and the hint after a usage error.
// The version is the project's, given by the build (BRIMA_VERSION).
#pragma once

#include <string_view>

namespace brima_cli {

void PrintHelp();
void PrintVersion();
// "brima: <error>" and a pointer to --help, on standard error.
void PrintUsageError(std::string_view error);

}  // namespace brima_cli
