// The decoding road: search for the begin line, check and open the output, decode the lines.
#include "talvenor/decode_file.h"

#include <cerrno>
#include <cstdint>

#include "talvenor/file_streams.h"
#include "talvenor/line_reader.h"
#include "talvenor/messages.h"

namespace talvenor {
namespace {

// The error number reported for a received name that we refuse without trying to open it.
int RefusalErrorNumber(NameCheck check) {
    switch (check) {
        case NameCheck::EMPTY: return ENOENT;
        case NameCheck::TOO_LONG: return ENAMETOOLONG;
        case NameCheck::HOLDS_NUL: return EINVAL;
        case NameCheck::ABSOLUTE:
        case NameCheck::PARENT_COMPONENT: return EACCES;
        case NameCheck::ACCEPTED: break;
    }
    return 0;
}

// Reads up to the begin line; false at the end of the file (or a read error) without one.
bool FindBeginLine(std::FILE* source, LineBuffer* line) {
    while (ReadLine(source, line)) {
        if (IsBeginLine(line->view())) return true;
    }
    return false;
}

// Decodes the data lines that follow the begin line into output.
bool DecodeBody(std::FILE* source, std::FILE* output, LineBuffer* line) {
    std::uint8_t bytes[MAX_DECODED_BYTES];
    while (ReadLine(source, line)) {
        if (IsEndLine(line->view())) break;
        const std::size_t count = DecodeLine(line->view(), bytes);
        if (count == 0) break;
        if (!WriteAll(output, bytes, count)) return false;
    }
    return !std::ferror(source);
}

// Opens the output named by the begin line in line; false (with both messages) when refused.
bool OpenNamedOutput(const LineBuffer& line, std::FILE* source, StdFile* output) {
    const std::string_view name = BeginLineName(line.view());
    const NameCheck check = line.complete ? CheckReceivedName(name) : NameCheck::TOO_LONG;
    if (check != NameCheck::ACCEPTED) {
        ReportOutputNotOpened(name, RefusalErrorNumber(check));
        return false;
    }
    NameBuffer output_name;
    CopyName(name, &output_name);  // fits: the check above bounds its length and refuses NULs
    if (IsSameFile(output_name.text, source)) {
        ReportOutputNotOpened(name, EBUSY);
        return false;
    }
    if (!OpenOutput(output_name.text, output)) {
        ReportOutputNotOpened(name, errno);
        return false;
    }
    return true;
}

}  // namespace

int DecodeFile(const NameBuffer& source_name) {
    StdFile source;
    if (!OpenSource(source_name.text, &source)) {
        ReportDecodeSourceNotOpened(source_name.view());
        return 1;
    }
    LineBuffer line;
    if (!FindBeginLine(source.file, &line)) {
        ReportNoBeginLine();
        return 1;
    }
    StdFile output;
    if (!OpenNamedOutput(line, source.file, &output)) return 1;
    const bool decoded = DecodeBody(source.file, output.file, &line);
    const bool closed = output.Close();
    return decoded && closed ? 0 : 1;
}

}  // namespace talvenor
