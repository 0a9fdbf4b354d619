// The uuencoded text form as TALVENOR writes and reads it, as pure functions over memory.
//
// Nothing here touches a file: the encoder and decoder of one data line, the recognition of
// the begin and end lines, the name taken from a begin line, and the check that such a received
// name stays below the current directory. Keeping them free of I/O lets the unit tests and the
// fuzz targets drive exactly the code that UUEncode and UUDecode run.
//
// Every character of the text carries a 6-bit value plus 32. We write the value 0 as a space;
// on reading, (character - 32) AND 63 is taken, so a backquote stands for 0 as well.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace talvenor {

// A data line holds at most this many bytes; its length character is then "M".
inline constexpr std::size_t LINE_BYTES = 45;
// Length character plus data characters of the longest line we write (45 bytes -> 60).
inline constexpr std::size_t ENCODED_LINE_CHARS = 1 + (LINE_BYTES * 4 + 2) / 3;
// A length character read back can ask for up to 63 bytes.
inline constexpr std::size_t MAX_DECODED_BYTES = 63;

// The line buffer of the reader: at most 1023 characters of one line and a terminating NUL;
// a longer line is handed over in pieces of that size.
inline constexpr std::size_t LINE_BUFFER_SIZE = 1024;
inline constexpr std::size_t MAX_LINE_PIECE = LINE_BUFFER_SIZE - 1;

// A file name argument fits a 260-byte buffer: at most 259 characters and the NUL.
inline constexpr std::size_t NAME_BUFFER_SIZE = 260;
inline constexpr std::size_t MAX_NAME_CHARS = NAME_BUFFER_SIZE - 1;

// The begin line we write is BEGIN_PREFIX, WRITTEN_MODE, a space, the name and a line feed.
inline constexpr std::string_view BEGIN_PREFIX = "begin ";
inline constexpr std::string_view WRITTEN_MODE = "777";
inline constexpr std::string_view END_WORD = "end";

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

// True when a name can stand in a begin line we write: it holds no CR, LF or NUL, which
// would cut the line short or split it.
bool IsWritableRemoteName(std::string_view name);

// True for the line that ends the data: the word "end", alone or followed by CR/LF only.
bool IsEndLine(std::string_view line);

// True when the line's first six characters are "begin ".
bool IsBeginLine(std::string_view line);

// The output name of a begin line: after the word begin, the spaces, the mode and the spaces,
// up to the first CR or LF or the end of the line. May be empty; may hold spaces.
std::string_view BeginLineName(std::string_view line);

// Whether a name received in a begin line may be used for the output file.
enum class NameCheck {
    ACCEPTED,
    EMPTY,             // nothing to open
    TOO_LONG,          // more than MAX_NAME_CHARS characters
    HOLDS_NUL,         // the file system cannot name it
    ABSOLUTE,          // would write outside the current directory
    PARENT_COMPONENT,  // a ".." component would climb out of it
};
NameCheck CheckReceivedName(std::string_view name);

}  // namespace talvenor
