// SPDX-License-Identifier: MIT
// The encoding loop: whole 45-byte lines are read with fread and encoded a line at a time,
// which gives the same text as feeding the encoder one byte at a time. The first line is read
// before the destination is opened.
#include "talvenor/encode_file.h"

#include <cstdint>
#include <sys/stat.h>

#include "fileio/open.h"
#include "talvenor/messages.h"

namespace talvenor {
namespace {

// Reads up to count bytes; fewer only at the end of the file or on a read error.
std::size_t ReadUpTo(std::FILE* file, std::uint8_t* bytes, std::size_t count) {
    std::size_t got = 0;
    while (got < count) {
        const std::size_t n = std::fread(bytes + got, 1, count - got, file);
        got += n;
        if (n == 0 || std::ferror(file)) break;
    }
    return got;
}

bool WriteText(std::FILE* file, std::string_view text) {
    return std::fwrite(text.data(), 1, text.size(), file) == text.size();
}

bool WriteDataLine(std::FILE* file, const std::uint8_t* bytes, std::size_t count) {
    char line[ENCODED_LINE_CHARS + 1];
    std::size_t size = EncodeLine(bytes, count, line);
    line[size++] = '\n';
    return WriteText(file, {line, size});
}

// The permission bits of the open source; FALLBACK_MODE when they cannot be read.
unsigned SourceMode(std::FILE* source) {
    struct stat st {};
    if (fstat(fileno(source), &st) != 0) return FALLBACK_MODE;
    return static_cast<unsigned>(st.st_mode) & PERMISSION_BITS;
}

// The bytes of one data line, read from the source.
struct LineBytes {
    std::uint8_t bytes[LINE_BYTES];
    std::size_t count;
};

// Data lines of the whole source, starting with the line already read into line, then the
// zero-length line and the end line. An empty source has no data line, so its text is the
// zero-length line and the end line alone.
bool WriteBody(std::FILE* source, std::FILE* output, LineBytes* line) {
    // A line cut by a read error is not written: the text holds only whole lines of the data.
    for (;;) {
        if (std::ferror(source)) return false;
        if (line->count > 0 && !WriteDataLine(output, line->bytes, line->count)) return false;
        if (line->count < LINE_BYTES) break;
        line->count = ReadUpTo(source, line->bytes, LINE_BYTES);
    }
    return WriteDataLine(output, line->bytes, 0) && WriteText(output, END_WORD) &&
           WriteText(output, "\n");
}

}  // namespace

int EncodeFile(const EncodeNames& names) {
    fileio::File source;
    if (fileio::OpenSource(names.source.view(), &source) != 0) {
        ReportEncodeSourceNotOpened(names.source.view());
        return 1;
    }
    // The first line's bytes are read before the destination is opened: a source that opens
    // but cannot be read leaves an existing destination as it was.
    LineBytes line;
    line.count = ReadUpTo(source.stream, line.bytes, LINE_BYTES);
    if (std::ferror(source.stream)) return 1;
    fileio::File output;
    if (fileio::OpenDestination(names.output.view(), source.stream, &output).status !=
        fileio::DestinationStatus::Opened) {
        return 1;
    }
    const unsigned mode = SourceMode(source.stream);
    const bool written =
        WriteText(output.stream, FormatBeginLine(mode, names.remote_name.view())) &&
        WriteBody(source.stream, output.stream, &line);
    source.Close();
    const bool closed = output.Close() == 0;
    return written && closed ? 0 : 1;
}

}  // namespace talvenor
