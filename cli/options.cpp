// SPDX-License-Identifier: MIT
// Reading the arguments of `brima` with getopt_long into Options.
//
// getopt_long's own messages are switched off (opterr = 0) so that every usage error is one
// line in our words; the caller adds the pointer to --help. Checks that concern several
// options together (-o with several files, -c with -o) come after the whole line was read.
#include "cli/options.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <getopt.h>
#include <string_view>
#include <thread>
#include <vector>

#include "cli/names.h"
#include "cli/option_table.h"

namespace brima::cli {
namespace {

// getopt_long's forms of OPTION_TABLE. A leading ':' makes getopt report a missing value as ':'
// rather than '?'.
struct GetoptForms {
    std::string short_options = ":";
    std::vector<option> long_options;

    GetoptForms() {
        for (const OptionRow& row : OPTION_TABLE) {
            const int has_arg = row.value != nullptr ? required_argument : no_argument;
            if (HasShortForm(row)) {
                short_options += static_cast<char>(row.code);
                if (row.value != nullptr) short_options += ':';
            }
            for (const char* name : {row.name, row.alias})
                if (name != nullptr) long_options.push_back({name, has_arg, nullptr, row.code});
        }
        long_options.push_back({nullptr, 0, nullptr, 0});
    }
};

const GetoptForms& Forms() {
    static const GetoptForms forms;
    return forms;
}

// Decimal digits only, no sign or blanks, within 32 bits.
bool ParseNumber(std::string_view text, uint32_t* value) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, *value, 10);
    return ec == std::errc() && ptr == end;
}

// The option as the user wrote it, for messages: "--dictionary" or "-D".
std::string Spelled(int code, int long_index, const char* arg_text) {
    if (long_index >= 0) return std::string("--") + Forms().long_options[long_index].name;
    if (code > 0 && code < 256) return std::string("-") + static_cast<char>(code);
    return arg_text != nullptr ? arg_text : "?";
}

// The program's name selects the default action: `unbrima` restores, `brimacat` restores to
// standard output (brima -dc).
std::string_view CalledAs(const char* argv0) {
    if (argv0 == nullptr) return {};
    std::string_view name = argv0;
    if (auto slash = name.rfind('/'); slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    return name;
}

// Applies one option with its value; false (with o->error set) when the value is wrong.
bool Apply(int code, const std::string& spelled, const char* value, Options* o) {
    switch (code) {
        case 'b':
            o->mode = brima::MODE_BINARY;
            o->mode_given = true;
            return true;
        case 'c': o->to_stdout = true; return true;
        case 'd': o->action = Action::DECOMPRESS; return true;
        case 'f': o->force = true; return true;
        case 'h': o->info = Info::HELP; return true;
        case 'k': o->remove_source = false; return true;
        case 'l': o->action = Action::LIST; return true;
        case 'n': o->with_header = false; return true;
        case 'q': o->verbosity = 0; return true;
        case 'r': o->recursive = true; return true;
        case 't': o->action = Action::TEST; return true;
        case 'v': o->verbosity = 2; return true;
        case 'V': o->info = Info::VERSION; return true;
        case OPT_RM: o->remove_source = true; return true;
        case OPT_CRC: o->action = Action::CRC; return true;
        case 'o':
            if (*value == '\0') {
                o->error = "option " + spelled + " needs a file name";
                return false;
            }
            o->output = value;
            return true;
        case 'D': {
            uint32_t size = 0;
            if (!ParseNumber(value, &size) || (size != 1024 && size != 2048 && size != 4096)) {
                o->error = "dictionary size " + ShellQuoted(value) + " is not 1024, 2048 or 4096";
                return false;
            }
            o->dict_size = size;
            o->dict_given = true;
            return true;
        }
        case 'S': {
            const std::string_view suffix = value;
            if (suffix.empty() || suffix.find('/') != std::string_view::npos) {
                o->error = "suffix " + ShellQuoted(suffix) + " must be non-empty and hold no '/'";
                return false;
            }
            o->suffix = value;
            return true;
        }
        case 'T': {
            uint32_t n = 0;
            if (!ParseNumber(value, &n) || n > MAX_THREADS) {
                o->error = "thread count " + ShellQuoted(value) + " is not a number from 0 to " +
                           std::to_string(MAX_THREADS);
                return false;
            }
            // 0: one per processor.
            o->threads = n != 0 ? n : std::max(1u, std::thread::hardware_concurrency());
            o->threads_given = true;
            return true;
        }
    }
    if (code >= '0' + static_cast<int>(brima::LEVEL_LOWEST) &&
        code <= '0' + static_cast<int>(brima::LEVEL_HIGHEST)) {
        o->level = static_cast<uint32_t>(code - '0');
        return true;
    }
    o->error = "unknown option " + spelled;
    return false;
}

// What getopt_long found wrong with `word`, the argument it stopped at.
std::string Misuse(int code, std::string_view word) {
    if (!word.starts_with("--")) {
        const std::string spelled = ShownName(std::string("-") + static_cast<char>(optopt));
        return code == ':' ? "option " + spelled + " needs a value" : "unknown option " + spelled;
    }
    const std::string spelled = ShownName(word.substr(0, word.find('=')));
    if (code == ':') return "option " + spelled + " needs a value";
    // A known option given a value it does not take still has its value code in optopt.
    if (optopt != 0) return "option " + spelled + " takes no value";
    return "unknown or ambiguous option " + spelled;
}

// The checks that need the whole command line.
void CheckCombination(Options* o) {
    if (!o->output.empty() && o->to_stdout) {
        o->error = "options -o and -c exclude each other";
    } else if (!o->output.empty() && o->recursive) {
        o->error = "options -o and -r exclude each other";
    } else if (!o->output.empty() && o->files.size() > 1) {
        o->error = "option -o takes one input file, not " + std::to_string(o->files.size());
    } else if (!o->output.empty() && (o->action == Action::TEST || o->action == Action::LIST ||
                                      o->action == Action::CRC)) {
        o->error = "option -o writes a file; -t, -l and --crc write none";
    }
}

}  // namespace

int OutputDescriptor(std::string_view name) {
    if (name == STANDARD_STREAM || name == "/dev/stdout") return 1;
    if (name == "/dev/stderr") return 2;
    constexpr std::string_view FD_FOLDER = "/dev/fd/";
    uint32_t fd = 0;
    if (name.starts_with(FD_FOLDER) && ParseNumber(name.substr(FD_FOLDER.size()), &fd) &&
        fd <= INT32_MAX)
        return static_cast<int>(fd);
    return -1;
}

Options ParseOptions(int argc, char** argv) {
    Options o;
    const std::string_view called = CalledAs(argc > 0 ? argv[0] : nullptr);
    if (called == "unbrima" || called == "brimacat") o.action = Action::DECOMPRESS;
    if (called == "brimacat") o.to_stdout = true;
    opterr = 0;
    optind = 0;  // a full reset of getopt's state (GNU)
    for (;;) {
        int long_index = -1;
        const int code = getopt_long(argc, argv, Forms().short_options.c_str(),
                                     Forms().long_options.data(), &long_index);
        if (code == -1) break;
        if (code == '?' || code == ':') {
            o.error = Misuse(code, argv[optind - 1]);
            return o;
        }
        if (!Apply(code, Spelled(code, long_index, argv[optind - 1]), optarg, &o)) return o;
    }
    for (int i = optind; i < argc; ++i) o.files.emplace_back(argv[i]);
    if (o.info == Info::NONE) CheckCombination(&o);
    return o;
}

}  // namespace brima::cli
