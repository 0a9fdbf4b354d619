// SPDX-License-Identifier: MIT
// The uuencoded text form as TALVENOR writes and reads it, as pure functions over memory.
//
// Nothing here touches a file: the encoder and decoder of one data line, the begin line
// written and read, the end line, and the one check of the names that go into begin lines and
// come out of them. Keeping them free of I/O lets the unit tests and the fuzz targets drive
// exactly the code that UUEncode and UUDecode run.
//
// Every character of the text carries a 6-bit value plus 32. We write the value 0 as a space;
// on reading, (character - 32) AND 63 is taken, so a backquote stands for 0 as well.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace talvenor {

// A data line holds at most this many bytes; its length character is then "M".
inline constexpr std::size_t LINE_BYTES = 45;
// Length character plus data characters of the longest line we write (45 bytes -> 60).
inline constexpr std::size_t ENCODED_LINE_CHARS = 1 + (LINE_BYTES * 4 + 2) / 3;
// A length character read back can ask for up to 63 bytes.
inline constexpr std::size_t MAX_DECODED_BYTES = 63;

// The line buffer of the reader: the first 1023 characters of a line and a terminating NUL.
// A data line needs far fewer (a length character and at most 84 data characters); the rest
// of a longer line is read over and dropped. A begin line must fit whole.
inline constexpr std::size_t LINE_BUFFER_SIZE = 1024;
inline constexpr std::size_t MAX_LINE_KEPT = LINE_BUFFER_SIZE - 1;

// A file name argument fits a 260-byte buffer: at most 259 characters and the NUL.
inline constexpr std::size_t NAME_BUFFER_SIZE = 260;
inline constexpr std::size_t MAX_NAME_CHARS = NAME_BUFFER_SIZE - 1;
// The longest name of one folder or file that Linux file systems hold.
inline constexpr std::size_t MAX_COMPONENT_CHARS = 255;

// A begin line is BEGIN_WORD, blanks, an octal mode, blanks and a name; we write one blank
// each time and the mode as three octal digits. END_WORD alone on its line ends the text.
inline constexpr std::string_view BEGIN_WORD = "begin";
inline constexpr std::string_view END_WORD = "end";
// The permission bits a begin line carries: read, write and execute for owner, group and
// others; never set-id or sticky bits.
inline constexpr unsigned PERMISSION_BITS = 0777;
// The mode written for a source whose own permission bits cannot be read.
inline constexpr unsigned FALLBACK_MODE = 0644;

// The character for a 6-bit value (only its low six bits are used): 32 to 95.
constexpr char EncodeValue(unsigned value) { return static_cast<char>(32 + (value & 63u)); }
// The 6-bit value of any character.
constexpr unsigned DecodeValue(char c) {
    return (static_cast<unsigned>(static_cast<unsigned char>(c)) - 32u) & 63u;
}

// Encodes one data line of bytes.size() <= LINE_BYTES bytes into out: the length character,
// then 4n/3 data characters rounded up, no filler and no line end. Returns the number of
// characters written (at most ENCODED_LINE_CHARS); out must hold that many.
std::size_t EncodeLine(const std::uint8_t* bytes, std::size_t count, char* out);

// Decodes one line as read (it may still carry its CR and LF) into out, which holds
// MAX_DECODED_BYTES. The count is the value of the first character; the data characters run
// from the second character to the first CR or LF or the end of the view, and any that the
// count needs beyond them count as 0. Returns the count; 0 (also for an empty view) marks the
// line that ends the data.
std::size_t DecodeLine(std::string_view line, std::uint8_t* out);

// True for the line that ends the data: the word "end", alone or followed by CR/LF only.
bool IsEndLine(std::string_view line);

// True for a line with nothing before its CR or LF. It has no length character (DecodeLine
// would take its line end for one): every data line carries at least that, so this is the
// zero-length line with its blank stripped in transit, or a line put in between. It carries
// no bytes and is read over.
bool IsEmptyLine(std::string_view line);

// The begin line we write: "begin", a space, the mode's permission bits as three octal
// digits, a space, the name and a line feed.
std::string FormatBeginLine(unsigned mode, std::string_view name);

// What a begin line says. A begin line starts at the start of its line with "begin", then
// one or more blanks (spaces or tabs), one or more octal digits, one or more blanks and a name
// that is not empty; the name runs to the end of the line, and the blanks, CRs and LFs that
// end the line are not part of it. Any other line is text around the data.
struct BeginLine {
    unsigned mode = 0;      // low twelve bits of the octal number; PERMISSION_BITS are used
    std::string_view name;  // a piece of the line itself
};
// The begin line's mode and name; nullopt for any other line.
std::optional<BeginLine> ParseBeginLine(std::string_view line);

// Whether a name may be written into a begin line and used for a received file: the names
// UUEncode writes are exactly those UUDecode takes unchanged, and each of them stays below the
// current directory. A refusal names the first rule in this order that the name breaks.
enum class NameCheck {
    ACCEPTED,
    EMPTY,               // nothing to open
    TOO_LONG,            // more than MAX_NAME_CHARS characters
    HOLDS_NUL,           // no file system can name it
    HOLDS_LINE_END,      // a CR or LF would end or split its begin line
    EDGE_BLANK,          // a leading or trailing blank would be read as the line's spacing
    ABSOLUTE,            // would write outside the current directory
    PARENT_COMPONENT,    // a ".." component would climb out of it
    COMPONENT_TOO_LONG,  // a folder or file name of more than MAX_COMPONENT_CHARS characters
    NOT_A_FILE,          // ends in "/" or "." and so names a folder
};
NameCheck CheckName(std::string_view name);

}  // namespace talvenor
