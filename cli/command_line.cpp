// Reading the arguments of `brima` into an Invocation.
//
// One fixed table lists every option with the commands that accept it; the parser walks the
// arguments once and stops at the first usage error.
#include "cli/command_line.h"

#include <charconv>
#include <string_view>

namespace brima_cli {
namespace {

// Turns the argument vector into an Invocation in one pass: the first argument picks the command,
// and each later one is either an operand to store or an option to look up in the table and apply.
// The command has to be known before any option is read, because whether an option is accepted
// depends on it. Errors are not thrown or printed: the first one is put in the Invocation's error
// text and the parser returns at once, so the other fields may then be half filled. The operand
// count is checked last, once options and operands have been told apart.
enum class Option { NO_HEADER, BINARY, DICTIONARY, HELP };

struct OptionSpec {
    Option option;
    char short_name;
    const char* long_name;
    bool takes_value;
    bool for_compress;
    bool for_decompress;
    bool for_crc;
};

// The four flags of a row are takes_value, then acceptance by compress, decompress and crc. The
// dictionary row, true, true, false, false, therefore needs a value and is taken by compress
// alone.
constexpr OptionSpec OPTIONS[] = {
    {Option::NO_HEADER, 'n', "no-header", false, true, true, false},
    {Option::BINARY, 'b', "binary", false, true, false, false},
    {Option::DICTIONARY, 'd', "dictionary", true, true, false, false},
    {Option::HELP, 'h', "help", false, true, true, true},
};

struct CommandName {
    const char* name;
    Command command;
};

constexpr CommandName COMMANDS[] = {
    {"compress", Command::COMPRESS},
    {"decompress", Command::DECOMPRESS},
    {"crc", Command::CRC},
};

bool Accepts(const OptionSpec& spec, Command command) {
    switch (command) {
        case Command::COMPRESS: return spec.for_compress;
        case Command::DECOMPRESS: return spec.for_decompress;
        case Command::CRC: return spec.for_crc;
        // HELP and VERSION have no options of their own; the parser gets here with a command from
        // COMMANDS.
        default: return false;
    }
}

const OptionSpec* FindShort(char c) {
    for (const auto& spec : OPTIONS)
        if (spec.short_name == c) return &spec;
    return nullptr;
}

const OptionSpec* FindLong(std::string_view name) {
    for (const auto& spec : OPTIONS)
        if (name == spec.long_name) return &spec;
    return nullptr;
}

// Digits only, no sign, no blanks, within 32 bits.
bool ParseSize(std::string_view text, uint32_t* value) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    // from_chars stops at the first character that is not a digit, so "12x" converts and leaves 12
    // in *value; comparing ptr with end is what rejects it. A number beyond 32 bits gives an error
    // code and leaves *value as it was.
    auto [ptr, ec] = std::from_chars(text.data(), end, *value, 10);
    return ec == std::errc() && ptr == end;
}

// Applies one option; false (with inv->error set) on a usage error.
bool Apply(const OptionSpec& spec, std::string_view shown, const std::string_view* value,
           Invocation* inv) {
    // Tested before any field changes, so -b after decompress is reported and the mode stays as it
    // was.
    if (!Accepts(spec, inv->command)) {
        inv->error = "option '" + std::string(shown) + "' does not apply to this command";
        return false;
    }
    switch (spec.option) {
        case Option::NO_HEADER: inv->with_header = false; break;
        case Option::BINARY: inv->mode = brima::MODE_BINARY; break;
        // Replaces the command already chosen. The parser tests for this after each Apply and
        // returns, so "compress -h" asks for help without needing IN and OUT.
        case Option::HELP: inv->command = Command::HELP; break;
        case Option::DICTIONARY:
            // The value is read for this option alone, and the parser has filled it by then. Only
            // the number's form is checked: 1000 passes here.
            if (!ParseSize(*value, &inv->dict_size)) {
                inv->error = "dictionary size '" + std::string(*value) +
                             "' is not a number (use 1024, 2048 or 4096)";
                return false;
            }
            break;
    }
    return true;
}

// The result repeats what inv->error says, and the parser ignores it. The crc command passes with
// any count, including none.
bool CheckOperandCount(Invocation* inv) {
    const std::size_t n = inv->operands.size();
    if (inv->command == Command::COMPRESS || inv->command == Command::DECOMPRESS) {
        if (n != 2) {
            inv->error = n < 2 ? "missing operand: IN and OUT are required"
                               : "too many operands: only IN and OUT are taken";
            return false;
        }
    }
    return true;
}

}  // namespace

Invocation ParseCommandLine(int argc, const char* const* argv) {
    Invocation inv;
    if (argc < 2) {
        inv.error = "no command given";
        return inv;
    }
    const std::string_view first = argv[1];
    // The default command is HELP, so the untouched Invocation is already the right answer. Later
    // arguments are not looked at.
    if (first == "--help" || first == "-h") return inv;
    if (first == "--version" || first == "-V") {
        inv.command = Command::VERSION;
        return inv;
    }
    bool known = false;
    for (const auto& c : COMMANDS) {
        if (first == c.name) {
            inv.command = c.command;
            known = true;
        }
    }
    if (!known) {
        inv.error = "unknown command '" + std::string(first) + "'";
        return inv;
    }

    bool options_done = false;
    for (int i = 2; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // The empty test must come before arg[0]. An empty argument counts as an operand, and
        // after "--" so does a text such as "-n".
        if (options_done || arg == "-" || arg.empty() || arg[0] != '-') {
            inv.operands.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            options_done = true;
            continue;
        }
        if (arg.starts_with("--")) {
            std::string_view name = arg.substr(2);
            std::string_view value;
            bool has_value = false;
            // The split is at the first "=": "dictionary=2048" gives the name "dictionary" and the
            // value "2048". With "dictionary=" the value is present but empty, so the next
            // argument is not taken and ParseSize rejects the empty text.
            if (auto eq = name.find('='); eq != std::string_view::npos) {
                value = name.substr(eq + 1);
                name = name.substr(0, eq);
                has_value = true;
            }
            const OptionSpec* spec = FindLong(name);
            // Built after the split, so messages name the option without its value.
            const std::string shown = "--" + std::string(name);
            if (spec == nullptr) {
                inv.error = "unknown option '" + shown + "'";
                return inv;
            }
            if (spec->takes_value && !has_value) {
                if (i + 1 >= argc) {
                    inv.error = "option '" + shown + "' needs a value";
                    return inv;
                }
                // The next argument is taken whatever it looks like, even "--" or "-n", and
                // advancing i keeps the outer loop from reading it again.
                value = argv[++i];
            } else if (!spec->takes_value && has_value) {
                inv.error = "option '" + shown + "' takes no value";
                return inv;
            }
            if (!Apply(*spec, shown, &value, &inv)) return inv;
            if (inv.command == Command::HELP) return inv;
            continue;
        }
        // Each letter of a cluster is handled in turn. For "-nd2048", k = 1 turns the header off,
        // then k = 2 finds d and takes the rest, "2048", as its value.
        for (std::size_t k = 1; k < arg.size(); ++k) {
            const std::string shown = std::string("-") + arg[k];
            const OptionSpec* spec = FindShort(arg[k]);
            if (spec == nullptr) {
                inv.error = "unknown option '" + shown + "'";
                return inv;
            }
            std::string_view value;
            if (spec->takes_value) {
                if (k + 1 < arg.size()) {
                    // Everything after the letter belongs to the value, an equals sign included:
                    // "-d=2048" yields "=2048", which is not a number.
                    value = arg.substr(k + 1);
                } else if (i + 1 < argc) {
                    value = argv[++i];
                } else {
                    inv.error = "option '" + shown + "' needs a value";
                    return inv;
                }
                // Ends the letter loop, as the rest of the cluster was the value or there was no
                // rest.
                k = arg.size();
            }
            if (!Apply(*spec, shown, &value, &inv)) return inv;
            if (inv.command == Command::HELP) return inv;
        }
    }
    // Reached only when every argument was accepted; a failure shows in inv.error.
    CheckOperandCount(&inv);
    return inv;
}

}  // namespace brima_cli
