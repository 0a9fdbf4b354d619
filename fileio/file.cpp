// SPDX-License-Identifier: MIT
// Buffered stdio streams.
#include "fileio/file.h"

#include <cerrno>
#include <new>

namespace fileio {

int File::Close() {
    if (stream == nullptr) return 0;
    errno = 0;
    const int error = std::fclose(stream) == 0 ? 0 : (errno != 0 ? errno : EIO);
    stream = nullptr;
    // fclose may still flush bytes out of this buffer, so the memory goes only after the stream is
    // closed.
    buffer.reset();
    return error;
}

void Adopt(std::FILE* stream, File* out) {
    // An earlier stream of out must be closed before the reset below frees the buffer it uses.
    out->Close();
    out->stream = stream;
    out->buffer.reset(new (std::nothrow) char[STREAM_BUFFER_SIZE]);
    if (out->buffer) std::setvbuf(stream, out->buffer.get(), _IOFBF, STREAM_BUFFER_SIZE);
}

}  // namespace fileio
