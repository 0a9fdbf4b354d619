// Engine callbacks over stdio streams.
#include "brima/functions/file_adapters.h"

#include <cerrno>

#include "brima/functions/crc32.h"

namespace brima {

uint32_t ReadSource(uint8_t* buffer, uint32_t* size, void* context) {
    auto* ctx = static_cast<FileCallbackContext*>(context);
    errno = 0;
    std::size_t got = std::fread(buffer, 1, *size, ctx->source);
    // A short count alone may just be the end of the file, so ferror decides. Only the first
    // failure is recorded, which keeps its errno from being overwritten by later calls.
    if (got < *size && std::ferror(ctx->source) && !ctx->read_failed) {
        ctx->read_failed = true;
        ctx->read_error = errno;
    }
    if (ctx->crc_over_input) ctx->crc = Crc32Update(buffer, got, ctx->crc);
    return static_cast<uint32_t>(got);
}

void WriteDestination(uint8_t* buffer, uint32_t* size, void* context) {
    auto* ctx = static_cast<FileCallbackContext*>(context);
    if (*size == 0) return;
    if (!ctx->write_failed) {
        errno = 0;
        if (std::fwrite(buffer, 1, *size, ctx->destination) != *size) {
            ctx->write_failed = true;
            ctx->write_error = errno;
        }
    }
    // Runs even after a failed write, so the register follows what the engine produced, not what
    // reached the file.
    if (!ctx->crc_over_input) ctx->crc = Crc32Update(buffer, *size, ctx->crc);
}

}  // namespace brima
