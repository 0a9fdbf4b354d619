// What one run of `brima` was asked to do, read from its arguments.
//
//   brima compress   [-n|--no-header] [-b|--binary] [-d|--dictionary SIZE] IN OUT
//   brima decompress [-n|--no-header] IN OUT
//   brima crc        [FILE...]
//   brima --help | --version
//
// Options may come before, between or after the operands; "--" ends them, and "-" is an
// operand (standard input or output). Short options may be clustered (-nb) and -d takes its
// value attached (-d2048) or as the next argument; --dictionary=SIZE works too. SIZE must be a
// decimal number; whether the engine supports it is the engine's answer (exit status 1), as in
// PKCompressFile. Anything else that does not fit is a usage error, described in `error`.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "brima/engine/brima_engine.h"

namespace brima_cli {

enum class Command { HELP, VERSION, COMPRESS, DECOMPRESS, CRC };

struct Invocation {
    Command command = Command::HELP;
    bool with_header = true;            // compress, decompress
    uint32_t mode = brima::MODE_TEXT;   // compress: MODE_BINARY with -b
    uint32_t dict_size = 4096;          // compress
    std::vector<std::string> operands;  // IN OUT, or the files for crc
    std::string error;                  // non-empty: a usage error, without the program name
};

Invocation ParseCommandLine(int argc, const char* const* argv);

}  // namespace brima_cli
