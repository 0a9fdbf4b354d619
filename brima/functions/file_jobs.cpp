// The compress and restore jobs between two open streams.
//
// The engine gets the file adapters through a small wrapper context so that an observer can
// count source bytes; the adapters themselves run unchanged on the FileCallbackContext inside.
#include "brima/functions/file_jobs.h"

#include <cerrno>
#include <memory>
#include <new>

#include "brima/engine/brima_engine.h"
#include "brima/functions/crc32.h"
#include "brima/functions/crc_header.h"
#include "brima/functions/file_adapters.h"

namespace brima {
namespace {

// What the engine's user parameter points to during a job.
struct JobContext {
    FileCallbackContext file;
    uint64_t bytes_read;
    ReadObserver observer;
};

// Hands the block to ReadSource and adds the delivered count to the total. The observer is told
// after each call, including one that delivered 0 bytes, so it can hear the same total twice.
uint32_t JobRead(uint8_t* buffer, uint32_t* size, void* param) {
    auto* job = static_cast<JobContext*>(param);
    const uint32_t got = ReadSource(buffer, size, &job->file);
    job->bytes_read += got;
    if (job->observer.notify != nullptr) job->observer.notify(job->bytes_read, job->observer.param);
    return got;
}

void JobWrite(uint8_t* buffer, uint32_t* size, void* param) {
    WriteDestination(buffer, size, &static_cast<JobContext*>(param)->file);
}

// Each returns 0, or the errno of the step that failed (EIO when the system gave none).
int FailureErrno() { return errno != 0 ? errno : EIO; }

// The bytes may still sit in the stream's buffer when this returns 0; a full disk can show only at
// Flush or at the close.
int WriteBytes(std::FILE* f, const uint8_t* bytes, std::size_t count) {
    errno = 0;
    for (std::size_t i = 0; i < count; ++i)
        if (std::fputc(bytes[i], f) == EOF) return FailureErrno();
    return 0;
}

int FillCrcField(std::FILE* f, uint32_t crc) {
    const auto field = CrcFieldBytes(crc);
    errno = 0;
    // The position counts from 1 and fseek from 0, hence the minus one. The destination must be
    // seekable, with the header at its very start.
    if (std::fseek(f, CRC_HEADER_CRC_POSITION - 1, SEEK_SET) != 0) return FailureErrno();
    return WriteBytes(f, field.data(), field.size());
}

int Flush(std::FILE* f) {
    errno = 0;
    return std::fflush(f) == 0 ? 0 : FailureErrno();
}

// What a job reports after the engine ran.
struct RunStatus {
    FileResult result;
    int error;
};

bool ReadFailed(const FileCallbackContext& file) {
    return file.read_failed || std::ferror(file.source);
}

// A failed read, then a failed write, then the engine's code.
RunStatus StatusAfterRun(const FileCallbackContext& file, int write_error, uint32_t code) {
    // The source is asked first because a failed read looks like the end of input to the engine,
    // which may then return a code of its own.
    if (ReadFailed(file))
        return {FileResult::SourceFailed, file.read_error != 0 ? file.read_error : EIO};
    if (write_error != 0) return {FileResult::DestinationFailed, write_error};
    return {FromEngineCode(code), 0};
}

// The adapters' write failure, as an errno (0 when none).
int WriteErrorOf(const FileCallbackContext& file) {
    if (!file.write_failed) return 0;
    return file.write_error != 0 ? file.write_error : EIO;
}

}  // namespace

CompressJobOutcome CompressFileJob(std::FILE* source, std::FILE* destination,
                                   const CompressJobSettings& settings, ReadObserver observer) {
    int write_error = 0;
    // Written before the engine runs to hold the header's place, since the CRC is known only once
    // all input has been read.
    if (settings.with_header)
        write_error = WriteBytes(destination, CRC_HEADER_PLACEHOLDER.data(),
                                 CRC_HEADER_PLACEHOLDER.size());

    std::unique_ptr<CompressWork> work(new (std::nothrow) CompressWork);
    if (!work) return {FileResult::NoWorkArea, 0, 0};

    // The leading 1 takes the CRC over the bytes read, the uncompressed side here;
    // DecompressFileJob passes 0 because its uncompressed side is the output.
    JobContext job{{1, source, destination, CRC32_START, false, false, 0, 0}, 0, observer};
    const uint32_t code = CompressStream(JobRead, JobWrite, work.get(), &job, &settings.mode,
                                         &settings.dict_size);
    work.reset();
    const uint32_t crc = ~job.file.crc;
    if (write_error == 0) write_error = WriteErrorOf(job.file);
    // The real CRC goes in only when every step so far succeeded; otherwise the header keeps its
    // placeholder.
    if (write_error == 0 && code == RESULT_OK && !ReadFailed(job.file) && settings.with_header)
        write_error = FillCrcField(destination, crc);
    // Skipped once an error is known, so the first errno is the one reported.
    if (write_error == 0) write_error = Flush(destination);
    const RunStatus status = StatusAfterRun(job.file, write_error, code);
    return {status.result, status.error, crc};
}

DecompressJobOutcome DecompressFileJob(std::FILE* source, std::FILE* destination,
                                       const CrcHeader* header, ReadObserver observer) {
    DecompressJobOutcome outcome{FileResult::Ok, 0, 0, {}, {}};
    if (header != nullptr) outcome.header_crc_text = header->crc_text;

    std::unique_ptr<DecompressWork> work(new (std::nothrow) DecompressWork);
    if (!work) {
        outcome.result = FileResult::NoWorkArea;
        return outcome;
    }

    JobContext job{{0, source, destination, CRC32_START, false, false, 0, 0}, 0, observer};
    const uint32_t code = DecompressStream(JobRead, JobWrite, work.get(), &job);
    work.reset();
    int write_error = WriteErrorOf(job.file);
    if (write_error == 0) write_error = Flush(destination);
    const RunStatus status = StatusAfterRun(job.file, write_error, code);
    outcome.result = status.result;
    outcome.error = status.error;
    // On failure crc and computed_text keep their initial values, and no comparison is made.
    if (outcome.result != FileResult::Ok) return outcome;

    outcome.crc = ~job.file.crc;
    outcome.computed_text = ComputedCrcText(outcome.crc);
    // The comparison is of texts, so the header's must match the form ComputedCrcText gives. With
    // a null header the result stays Ok.
    if (header != nullptr && outcome.computed_text != header->crc_text)
        outcome.result = FileResult::CrcMismatch;
    return outcome;
}

// Adds the outcome of closing the destination to a finished job. A failed source or a missing work
// area stands as it is, and an earlier destination failure keeps its own errno. Anything else,
// such as Ok or CrcMismatch, becomes DestinationFailed with close_error.
void FoldDestinationClose(FileResult* result, int* error, int close_error) {
    if (close_error == 0 || *result == FileResult::SourceFailed ||
        *result == FileResult::NoWorkArea)
        return;
    if (*result != FileResult::DestinationFailed) *error = close_error;
    *result = FileResult::DestinationFailed;
}

}  // namespace brima
