// SPDX-License-Identifier: MIT
// The decoding road: search for the begin line, check and open the output, decode the lines.
#include "talvenor/decode_file.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

#include "fileio/open.h"
#include "talvenor/line_reader.h"
#include "talvenor/messages.h"
#include "talvenor/received_file.h"

namespace talvenor {
namespace {

// The error number reported for a received name that we refuse without trying to open it.
int RefusalErrorNumber(NameCheck check) {
    switch (check) {
        case NameCheck::EMPTY: return ENOENT;
        case NameCheck::TOO_LONG:
        case NameCheck::COMPONENT_TOO_LONG: return ENAMETOOLONG;
        case NameCheck::HOLDS_NUL:
        case NameCheck::HOLDS_LINE_END:
        case NameCheck::EDGE_BLANK: return EINVAL;
        case NameCheck::ABSOLUTE:
        case NameCheck::PARENT_COMPONENT: return EACCES;
        case NameCheck::NOT_A_FILE: return EISDIR;
        case NameCheck::ACCEPTED: break;
    }
    return 0;
}

// Reads up to the begin line; nullopt at the end of the file or at a read error before one.
// The begin line's name is a piece of line.
std::optional<BeginLine> FindBeginLine(std::FILE* source, LineBuffer* line) {
    while (ReadLine(source, line)) {
        if (const std::optional<BeginLine> begin = ParseBeginLine(line->view())) return begin;
    }
    return std::nullopt;
}

enum class BodyEnd { DATA_ENDED, FILE_ENDED, READ_FAILED, WRITE_FAILED };

// Decodes the data lines that follow the begin line into output, up to the zero-length line
// or the end line. Empty lines carry no bytes, so a zero-length line stripped to nothing
// before the end line, or a line put in between, changes nothing.
BodyEnd DecodeBody(std::FILE* source, std::FILE* output, LineBuffer* line) {
    std::uint8_t bytes[MAX_DECODED_BYTES];
    while (ReadLine(source, line)) {
        if (IsEndLine(line->view())) return BodyEnd::DATA_ENDED;
        if (IsEmptyLine(line->view())) continue;
        const std::size_t count = DecodeLine(line->view(), bytes);
        if (count == 0) return BodyEnd::DATA_ENDED;
        if (std::fwrite(bytes, 1, count, output) != count) return BodyEnd::WRITE_FAILED;
    }
    return std::ferror(source) ? BodyEnd::READ_FAILED : BodyEnd::FILE_ENDED;
}

// Opens the output that the begin line names, beneath the current directory; false (with
// both messages) when refused. A begin line that was cut has a name too long to hold.
bool OpenNamedOutput(const BeginLine& begin, bool cut, std::FILE* source, fileio::File* output) {
    const NameCheck check = cut ? NameCheck::TOO_LONG : CheckName(begin.name);
    if (check != NameCheck::ACCEPTED) {
        ReportOutputNotOpened(begin.name, RefusalErrorNumber(check));
        return false;
    }
    NameBuffer output_name;
    CopyName(begin.name, &output_name);  // fits: the check above bounds its length
    const int fd = OpenReceivedFile(AT_FDCWD, output_name.text, begin.mode, fileno(source));
    std::FILE* stream = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (stream == nullptr) {
        const int error = errno;
        if (fd >= 0) close(fd);
        ReportOutputNotOpened(begin.name, error);
        return false;
    }
    fileio::Adopt(stream, output);
    return true;
}

}  // namespace

int DecodeFile(const NameBuffer& source_name) {
    fileio::File source;
    if (fileio::OpenSource(source_name.view(), &source) != 0) {
        ReportDecodeSourceNotOpened(source_name.view());
        return 1;
    }
    LineBuffer line;
    errno = 0;
    const std::optional<BeginLine> begin = FindBeginLine(source.stream, &line);
    if (!begin) {
        if (std::ferror(source.stream))
            ReportSourceReadFailed(source_name.view(), errno);
        else
            ReportNoBeginLine();
        return 1;
    }
    fileio::File output;
    if (!OpenNamedOutput(*begin, line.cut, source.stream, &output)) return 1;
    errno = 0;
    const BodyEnd end = DecodeBody(source.stream, output.stream, &line);
    const int read_error = errno;
    const bool closed = output.Close() == 0;
    if (end == BodyEnd::FILE_ENDED) ReportShortFile(source_name.view());
    if (end == BodyEnd::READ_FAILED) ReportSourceReadFailed(source_name.view(), read_error);
    return end == BodyEnd::DATA_ENDED && closed ? 0 : 1;
}

}  // namespace talvenor
