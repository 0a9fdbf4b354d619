// Line encoder, line decoder, begin/end line recognition and the received-name check.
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

std::string_view WithoutLineEnd(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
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

bool IsWritableRemoteName(std::string_view name) {
    return name.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

bool IsEndLine(std::string_view line) { return WithoutLineEnd(line) == END_WORD; }

bool IsBeginLine(std::string_view line) { return line.starts_with(BEGIN_PREFIX); }

std::string_view BeginLineName(std::string_view line) {
    std::size_t pos = 0;
    auto skip = [&](bool spaces) {
        while (pos < line.size() && (line[pos] == ' ') == spaces) ++pos;
    };
    skip(false);  // the word begin
    skip(true);
    skip(false);  // the mode
    skip(true);
    const std::size_t end = line.find_first_of("\r\n", pos);
    return line.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
}

NameCheck CheckReceivedName(std::string_view name) {
    if (name.empty()) return NameCheck::EMPTY;
    if (name.size() > MAX_NAME_CHARS) return NameCheck::TOO_LONG;
    if (name.find('\0') != std::string_view::npos) return NameCheck::HOLDS_NUL;
    if (name.front() == '/') return NameCheck::ABSOLUTE;
    for (std::size_t start = 0; start <= name.size();) {
        std::size_t slash = name.find('/', start);
        if (slash == std::string_view::npos) slash = name.size();
        if (name.substr(start, slash - start) == "..") return NameCheck::PARENT_COMPONENT;
        start = slash + 1;
    }
    return NameCheck::ACCEPTED;
}

}  // namespace talvenor
