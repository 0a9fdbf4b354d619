// SPDX-License-Identifier: MIT
// Deriving and showing file names.
#include "cli/names.h"

#include <cstdio>
#include <vector>

#include "cli/options.h"

namespace brima::cli {
namespace {

// Characters a shell takes literally and a terminal shows as they are.
bool IsPlain(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("._-+/,:@%=^").find(static_cast<char>(c)) != std::string_view::npos;
}

// The length of the UTF-8 sequence at text[at], 0 when none starts there (overlong forms,
// surrogates and code points beyond U+10FFFF are none).
std::size_t Utf8Length(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                         : lead >= 0xE0 && lead <= 0xEF ? 3
                         : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                        : 0;
    if (length == 0 || at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i)
        if ((byte(i) & 0xC0) != 0x80) return 0;
    const unsigned char second = byte(1);
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
        (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F))
        return 0;
    return length;
}

bool IsUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = Utf8Length(text, at);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

// The bytes of `text` that a terminal would act on rather than print: the C0 controls and DEL,
// and the C1 controls, which are U+0080 to U+009F (two bytes each) in a text that is UTF-8 and
// the bytes 0x80 to 0x9F in any other.
std::vector<bool> ControlBytes(std::string_view text) {
    std::vector<bool> control(text.size(), false);
    const bool utf8 = IsUtf8(text);
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto c = static_cast<unsigned char>(text[at]);
        if (c < 0x20 || c == 0x7f || (!utf8 && c >= 0x80 && c <= 0x9f)) control[at] = true;
        if (utf8 && c == 0xC2 && at + 1 < text.size() &&
            static_cast<unsigned char>(text[at + 1]) <= 0x9f)
            control[at] = control[at + 1] = true;
    }
    return control;
}

// One control byte as an escape: \n, \t, \r, else \ooo (octal); in $'...' and in listings.
std::string Escaped(unsigned char c) {
    switch (c) {
        case '\n': return "\\n";
        case '\t': return "\\t";
        case '\r': return "\\r";
        default: {
            char octal[8];
            std::snprintf(octal, sizeof octal, "\\%03o", c);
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
    // Quoted runs; a quote outside them, and each run of control bytes in one $'...'.
    enum { NONE, QUOTED, DOLLAR } in = NONE;
    std::string shown;
    const std::vector<bool> control = ControlBytes(file);
    for (std::size_t at = 0; at < file.size(); ++at) {
        const auto c = static_cast<unsigned char>(file[at]);
        const auto now = control[at] ? DOLLAR : c == '\'' ? NONE : QUOTED;
        if (now != in || now == NONE) {
            if (in != NONE) shown += '\'';
            if (now == QUOTED) shown += '\'';
            if (now == DOLLAR) shown += "$'";
            in = now;
        }
        if (now == NONE)
            shown += "\\'";
        else if (now == DOLLAR)
            shown += Escaped(c);
        else
            shown += static_cast<char>(c);
    }
    if (in != NONE) shown += '\'';
    return shown.empty() ? "''" : shown;
}

std::string ListedName(std::string_view file, bool* escaped) {
    std::string listed;
    *escaped = false;
    const std::vector<bool> control = ControlBytes(file);
    for (std::size_t at = 0; at < file.size(); ++at) {
        const char c = file[at];
        const bool special = c == '\\' || control[at];
        *escaped = *escaped || special;
        if (!special) {
            listed += c;
            continue;
        }
        listed += c == '\\' ? "\\\\" : Escaped(static_cast<unsigned char>(c));
    }
    return listed;
}

}  // namespace brima::cli
