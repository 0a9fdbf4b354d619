// SPDX-License-Identifier: MIT
// Engine callbacks over stdio streams, staged or direct.
#include "brima/jobs/file_adapters.h"

#include <cerrno>

#include "brima/crc32/crc32.h"

namespace brima {
namespace {

// The compressor's output comes several times slower than a restore's and a few times smaller
// than its input, so a few blocks behind are enough for it; a restore gets the full ring.
constexpr std::size_t COMPRESSED_OUTPUT_BLOCKS = 4;

// Chains each span onto the register left by the one before, so the spans must arrive in stream
// order and each exactly once.
void FoldIntoCrc(const uint8_t* bytes, std::size_t count, void* context) {
    auto* ctx = static_cast<FileCallbackContext*>(context);
    ctx->crc = Crc32Update(bytes, count, ctx->crc);
}

// Keeps only the first failure: a later error does not replace the errno that explains it.
void NoteWriteFailure(FileCallbackContext* ctx, int error) {
    if (ctx->write_failed) return;
    ctx->write_failed = true;
    ctx->write_error = error;
}

uint32_t ReadStaged(uint8_t* buffer, uint32_t size, FileCallbackContext* ctx) {
    const auto got = static_cast<uint32_t>(fileio::ReadAheadBytes(ctx->read_ahead, buffer, size));
    // Checked after the copy, so bytes obtained by the same call are still returned to the engine
    // along with the noted failure.
    if (ctx->read_ahead->failed && !ctx->read_failed) {
        ctx->read_failed = true;
        ctx->read_error = ctx->read_ahead->error;
    }
    return got;
}

void WriteDirect(FileCallbackContext* ctx, const uint8_t* bytes, std::size_t count) {
    // Cleared first so that a short write which sets no errno is noted as 0, not as a stale error
    // from an earlier call.
    errno = 0;
    if (std::fwrite(bytes, 1, count, ctx->destination) != count) NoteWriteFailure(ctx, errno);
}

}  // namespace

uint32_t ReadSource(uint8_t* buffer, uint32_t* size, void* context) {
    auto* ctx = static_cast<FileCallbackContext*>(context);
    // Returns before the CRC line below because StageSource handed the fold to the read-ahead;
    // folding here too would count the bytes twice.
    if (ctx->read_ahead != nullptr) return ReadStaged(buffer, *size, ctx);
    errno = 0;
    std::size_t got = std::fread(buffer, 1, *size, ctx->source);
    // A short count alone is no error: 1000 bytes for a request of 4096 is the end of the input
    // unless ferror is set.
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
    if (ctx->write_behind != nullptr) {
        // The writing thread folds the bytes into the CRC (when they are the uncompressed
        // side), unless it is folded here.
        if (!ctx->crc_over_input && ctx->crc_where_written)
            ctx->crc = Crc32Update(buffer, *size, ctx->crc);
        if (!ctx->write_failed) fileio::WriteBehindBytes(ctx->write_behind, buffer, *size);
        return;
    }
    if (!ctx->write_failed) WriteDirect(ctx, buffer, *size);
    if (!ctx->crc_over_input) ctx->crc = Crc32Update(buffer, *size, ctx->crc);
}

bool StageSource(FileCallbackContext* ctx, fileio::ReadAhead* r) {
    if (!fileio::StartReadAhead(ctx->source, ctx->crc_over_input ? FoldIntoCrc : nullptr, ctx, r))
        return false;
    ctx->read_ahead = r;
    return true;
}

bool StageDestination(FileCallbackContext* ctx, fileio::WriteBehind* w) {
    int error = 0;
    const bool restoring = ctx->crc_over_input == 0;
    // Three cases: compressing passes no fold, since ReadSource covers the CRC; a restore passes
    // FoldIntoCrc; a restore with crc_where_written passes none, and WriteDestination folds
    // instead. Exactly one place may fold.
    if (!fileio::StartWriteBehind(
            ctx->destination, restoring ? fileio::WRITE_BEHIND_BLOCKS : COMPRESSED_OUTPUT_BLOCKS,
            restoring && !ctx->crc_where_written ? FoldIntoCrc : nullptr, ctx, w, &error)) {
        // An error of 0 means only that staging was not possible, so write_failed stays clear and
        // direct writes go on.
        if (error != 0) NoteWriteFailure(ctx, error);
        return false;
    }
    ctx->write_behind = w;
    return true;
}

void WriteOutsideCrc(FileCallbackContext* ctx, const uint8_t* bytes, std::size_t count) {
    if (ctx->write_failed || count == 0) return;
    // Takes the same route as the engine's output, so a preamble queued first also reaches the
    // file first.
    if (ctx->write_behind != nullptr)
        fileio::WriteBehindBytes(ctx->write_behind, bytes, count);
    else
        WriteDirect(ctx, bytes, count);
}

bool WriteHasFailed(const FileCallbackContext& ctx) {
    // A failure on the writing thread reaches write_failed only in EndStaging, so until then the
    // write-behind itself has to be asked.
    return ctx.write_failed ||
           (ctx.write_behind != nullptr && fileio::WriteBehindFailed(ctx.write_behind));
}

void EndStaging(FileCallbackContext* ctx) {
    if (ctx->read_ahead != nullptr) {
        // A read failure beyond the bytes delivered is deliberately not copied into the context
        // here.
        fileio::FinishReadAhead(ctx->read_ahead);
        ctx->read_ahead = nullptr;
    }
    if (ctx->write_behind != nullptr) {
        const int error = fileio::FinishWriteBehind(ctx->write_behind);
        if (error != 0) NoteWriteFailure(ctx, error);
        // With both pointers null, a second call does nothing and later transfers go directly to
        // the streams.
        ctx->write_behind = nullptr;
    }
}

}  // namespace brima
