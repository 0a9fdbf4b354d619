// SPDX-License-Identifier: MIT
// Line encoder, line decoder, the begin line written and read, the end line, the name check.
//
// The encoder and the decoder work on whole groups of three bytes and four characters; a short
// last group is computed as if the missing bytes (or characters) were 0 and is cut to the
// characters (or bytes) the count asks for.
#include "talvenor/uu_format.h"

namespace talvenor {
namespace {

// Where the data characters of a line end: the first CR or LF, or the end of the view.
std::size_t DataEnd(std::string_view line) {
    const std::size_t cut = line.find_first_of("\r\n", 1);
    return cut == std::string_view::npos ? line.size() : cut;
}

// Bits of a begin line's octal number that are kept while it is read: any number of digits
// is taken, and nothing above the set-id and sticky bits means anything.
constexpr unsigned MODE_BITS_KEPT = 07777;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }
bool IsOctalDigit(char c) { return c >= '0' && c <= '7'; }

std::string_view WithoutLineEnd(std::string_view line) {
    while (!line.empty() && IsLineEnd(line.back())) line.remove_suffix(1);
    return line;
}

}  // namespace

std::size_t EncodeLine(const std::uint8_t* bytes, std::size_t count, char* out) {
    if (count > LINE_BYTES) count = LINE_BYTES;
    std::size_t pos = 0;
    out[pos++] = EncodeValue(static_cast<unsigned>(count));
    for (std::size_t i = 0; i < count; i += 3) {
        const std::size_t left = count - i;
        const unsigned b0 = bytes[i];
        const unsigned b1 = left > 1 ? bytes[i + 1] : 0u;
        const unsigned b2 = left > 2 ? bytes[i + 2] : 0u;
        out[pos++] = EncodeValue(b0 >> 2);
        out[pos++] = EncodeValue(((b0 & 3u) << 4) | (b1 >> 4));
        if (left > 1) out[pos++] = EncodeValue(((b1 & 15u) << 2) | (b2 >> 6));
        if (left > 2) out[pos++] = EncodeValue(b2 & 63u);
    }
    return pos;
}

std::size_t DecodeLine(std::string_view line, std::uint8_t* out) {
    if (line.empty()) return 0;
    const std::size_t count = DecodeValue(line[0]);
    const std::size_t data_end = DataEnd(line);
    // Value of data character k (0-based, after the length character); missing ones are 0.
    auto value = [&](std::size_t k) -> unsigned {
        const std::size_t at = 1 + k;
        return at < data_end ? DecodeValue(line[at]) : 0u;
    };
    auto byte = [](unsigned bits) { return static_cast<std::uint8_t>(bits & 0xFFu); };
    for (std::size_t written = 0, k = 0; written < count; k += 4) {
        const unsigned a = value(k), b = value(k + 1), c = value(k + 2), d = value(k + 3);
        out[written++] = byte((a << 2) | (b >> 4));
        if (written < count) out[written++] = byte((b << 4) | (c >> 2));
        if (written < count) out[written++] = byte((c << 6) | d);
    }
    return count;
}

bool IsEndLine(std::string_view line) { return WithoutLineEnd(line) == END_WORD; }

bool IsEmptyLine(std::string_view line) { return WithoutLineEnd(line).empty(); }

std::string FormatBeginLine(unsigned mode, std::string_view name) {
    std::string line(BEGIN_WORD);
    line += ' ';
    for (int shift = 6; shift >= 0; shift -= 3) {
        line += static_cast<char>('0' + ((mode & PERMISSION_BITS) >> shift & 7u));
    }
    line += ' ';
    line += name;
    line += '\n';
    return line;
}

std::optional<BeginLine> ParseBeginLine(std::string_view line) {
    if (!line.starts_with(BEGIN_WORD)) return std::nullopt;
    std::size_t pos = BEGIN_WORD.size();
    // Skips a run of characters of one kind; false when the run is empty.
    auto skip_run = [&](auto is_kind) {
        const std::size_t start = pos;
        while (pos < line.size() && is_kind(line[pos])) ++pos;
        return pos > start;
    };
    if (!skip_run(IsBlank)) return std::nullopt;
    const std::size_t mode_start = pos;
    if (!skip_run(IsOctalDigit)) return std::nullopt;
    BeginLine begin;
    for (std::size_t i = mode_start; i < pos; ++i) {
        begin.mode = (begin.mode << 3 | static_cast<unsigned>(line[i] - '0')) & MODE_BITS_KEPT;
    }
    if (!skip_run(IsBlank)) return std::nullopt;
    std::string_view name = line.substr(pos);
    while (!name.empty() && (IsBlank(name.back()) || IsLineEnd(name.back()))) name.remove_suffix(1);
    if (name.empty()) return std::nullopt;
    begin.name = name;
    return begin;
}

NameCheck CheckName(std::string_view name) {
    if (name.empty()) return NameCheck::EMPTY;
    if (name.size() > MAX_NAME_CHARS) return NameCheck::TOO_LONG;
    if (name.find('\0') != std::string_view::npos) return NameCheck::HOLDS_NUL;
    if (name.find_first_of("\r\n") != std::string_view::npos) return NameCheck::HOLDS_LINE_END;
    if (IsBlank(name.front()) || IsBlank(name.back())) return NameCheck::EDGE_BLANK;
    if (name.front() == '/') return NameCheck::ABSOLUTE;
    NameCheck found = NameCheck::ACCEPTED;
    std::string_view last;
    for (std::size_t start = 0; start <= name.size();) {
        std::size_t slash = name.find('/', start);
        if (slash == std::string_view::npos) slash = name.size();
        last = name.substr(start, slash - start);
        if (last == "..") return NameCheck::PARENT_COMPONENT;
        if (last.size() > MAX_COMPONENT_CHARS) found = NameCheck::COMPONENT_TOO_LONG;
        start = slash + 1;
    }
    if (found != NameCheck::ACCEPTED) return found;
    if (last.empty() || last == ".") return NameCheck::NOT_A_FILE;
    return NameCheck::ACCEPTED;
}

}  // namespace talvenor
