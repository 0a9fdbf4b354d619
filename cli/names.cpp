// Deriving and showing file names.
#include "cli/names.h"

#include <cstdio>

#include "cli/options.h"

namespace brima_cli {
namespace {

// Characters a shell takes literally and a terminal shows as they are.
bool IsPlain(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("._-+/,:@%=^").find(static_cast<char>(c)) != std::string_view::npos;
}

// A byte that a terminal would act on (or show as garbage) rather than print.
bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7f; }

// $'\n' style for one control byte.
std::string DollarQuoted(unsigned char c) {
    switch (c) {
        case '\n': return "$'\\n'";
        case '\t': return "$'\\t'";
        case '\r': return "$'\\r'";
        default: {
            char octal[8];
            std::snprintf(octal, sizeof octal, "$'\\%03o'", c);
            return octal;
        }
    }
}

}  // namespace

std::string CompressedName(std::string_view file, std::string_view suffix) {
    return std::string(file) + std::string(suffix);
}

bool RestoredName(std::string_view file, std::string_view suffix, std::string* restored) {
    if (file.size() <= suffix.size() || !file.ends_with(suffix)) return false;
    // "dir/.cmp" has no name left to restore to.
    const std::string_view stem = file.substr(0, file.size() - suffix.size());
    if (stem.ends_with('/')) return false;
    *restored = std::string(stem);
    return true;
}

std::string ShownName(std::string_view file) {
    if (file == STANDARD_STREAM) return "standard input";
    bool plain = !file.empty();
    for (unsigned char c : file) plain = plain && IsPlain(c);
    return plain ? std::string(file) : ShellQuoted(file);
}

std::string ShellQuoted(std::string_view file) {
    // Quoted runs, with a quote and each control byte written outside them.
    std::string shown;
    bool open = false;
    for (unsigned char c : file) {
        const bool literal = c != '\'' && !IsControl(c);
        if (literal != open) shown += '\'';
        open = literal;
        if (literal) shown += static_cast<char>(c);
        else if (c == '\'') shown += "\\'";
        else shown += DollarQuoted(c);
    }
    if (open) shown += '\'';
    return shown.empty() ? "''" : shown;
}

std::string ListedName(std::string_view file, bool* escaped) {
    std::string listed;
    *escaped = false;
    for (char c : file) {
        switch (c) {
            case '\\': listed += "\\\\"; *escaped = true; break;
            case '\n': listed += "\\n"; *escaped = true; break;
            case '\r': listed += "\\r"; *escaped = true; break;
            default: listed += c;
        }
    }
    return listed;
}

}  // namespace brima_cli
