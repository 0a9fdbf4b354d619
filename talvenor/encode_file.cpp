// The encoding loop: whole 45-byte lines are read with fread and encoded a line at a time,
// which gives the same text as feeding the encoder one byte at a time.
#include "talvenor/encode_file.h"

#include <cstdint>

#include "talvenor/file_streams.h"
#include "talvenor/messages.h"

namespace talvenor {
namespace {

// Reads up to count bytes; fewer only at the end of the file or on a read error.
std::size_t ReadUpTo(std::FILE* file, std::uint8_t* bytes, std::size_t count) {
    std::size_t got = 0;
    while (got < count) {
        const std::size_t n = std::fread(bytes + got, 1, count - got, file);
        if (n == 0) break;
        got += n;
    }
    return got;
}

bool WriteText(std::FILE* file, std::string_view text) {
    return WriteAll(file, text.data(), text.size());
}

bool WriteDataLine(std::FILE* file, const std::uint8_t* bytes, std::size_t count) {
    char line[ENCODED_LINE_CHARS + 1];
    std::size_t size = EncodeLine(bytes, count, line);
    line[size++] = '\n';
    return WriteAll(file, line, size);
}

// Data lines of the whole source, the zero-length line and the end line. An empty source has
// no data line, so its text is the zero-length line and the end line alone.
bool WriteBody(std::FILE* source, std::FILE* output) {
    std::uint8_t bytes[LINE_BYTES];
    for (;;) {
        const std::size_t got = ReadUpTo(source, bytes, LINE_BYTES);
        if (got > 0 && !WriteDataLine(output, bytes, got)) return false;
        if (got < LINE_BYTES) break;
    }
    if (std::ferror(source)) return false;
    return WriteDataLine(output, bytes, 0) && WriteText(output, END_WORD) &&
           WriteText(output, "\n");
}

}  // namespace

int EncodeFile(const EncodeNames& names) {
    StdFile source;
    if (!OpenSource(names.source.text, &source)) {
        ReportEncodeSourceNotOpened(names.source.view());
        return 1;
    }
    StdFile output;
    if (OpenDestination(names.output.text, source, &output) != DestinationOpen::OPENED) return 1;
    const unsigned mode = PermissionBits(source.file, FALLBACK_MODE);
    const bool written = WriteText(output.file, FormatBeginLine(mode, names.remote_name.view())) &&
                         WriteBody(source.file, output.file);
    source.Close();
    const bool closed = output.Close();
    return written && closed ? 0 : 1;
}

}  // namespace talvenor
