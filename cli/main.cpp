// brima: the command-line front end of the BRIMA compression engine. It reads its arguments,
// runs one command and exits with that command's status; see usage.cpp and brima.1.
#include <cstdio>

#include "brima/functions/call_results.h"
#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/results.h"
#include "cli/usage.h"

int main(int argc, char** argv) {
    using namespace brima_cli;
    const Invocation inv = ParseCommandLine(argc, argv);
    if (!inv.error.empty()) {
        PrintUsageError(inv.error);
        return EXIT_USAGE;
    }
    switch (inv.command) {
        case Command::COMPRESS: return RunCompress(inv);
        case Command::DECOMPRESS: return RunDecompress(inv);
        case Command::CRC: return RunCrc(inv);
        case Command::VERSION: PrintVersion(); break;
        case Command::HELP: PrintHelp(); break;
    }
    return std::fflush(stdout) == 0 ? 0 : StatusOf(brima::FileResult::DestinationFailed);
}
