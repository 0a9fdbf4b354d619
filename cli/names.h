// SPDX-License-Identifier: MIT
// File names as `brima` derives and shows them.
//
// Derived names: compressing FILE writes FILE + suffix; restoring needs a name that ends in
// the suffix (and is more than the suffix) and writes it without.
//
// Shown names: a name comes from the user's disk and may hold any byte but NUL, so it never
// reaches the terminal or a listing raw. Control characters are the C0 controls and DEL, and
// the C1 controls: U+0080 to U+009F in a name that is UTF-8, the bytes 0x80 to 0x9F in any
// other (a terminal that is not in UTF-8 acts on them).
// - In messages a name is quoted when it holds anything beyond a plain set of characters, in
//   the shell's own form ('a b', 'it'\''s', 'line'$'\n''break', 'c1'$'\302\233''x'), so a
//   message is always one line, holds no control character and can be pasted back into a
//   shell.
// - In listings (-l, --crc) a name is escaped as sha256sum escapes it: a name holding a
//   backslash, a newline or a carriage return is written with those as \\, \n and \r, and its
//   line starts with a backslash, so one line is one file and a name cannot forge a line. Every
//   other control character is escaped on the same line, a tab as \t and the others as \ooo
//   (octal, byte by byte).
#pragma once

#include <string>
#include <string_view>

namespace brima::cli {

// FILE + suffix.
std::string CompressedName(std::string_view file, std::string_view suffix);
// FILE without the suffix; false when FILE does not end in it (or is only the suffix).
bool RestoredName(std::string_view file, std::string_view suffix, std::string* restored);

// The name for a message: "standard input" for "-", else quoted when it needs to be.
std::string ShownName(std::string_view file);
// `text` in the shell's quoting, always quoted ('' for an empty text).
std::string ShellQuoted(std::string_view text);
// The name for a listing line; *escaped is set when the line must start with a backslash.
std::string ListedName(std::string_view file, bool* escaped);

}  // namespace brima::cli
