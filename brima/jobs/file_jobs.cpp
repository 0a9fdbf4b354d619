// SPDX-License-Identifier: MIT
// The compress and restore jobs.
//
// The engine gets the file adapters through a small wrapper context that also holds what the
// adapters do not know: the caller's File and the name to open it by, the bytes that go in
// front of the engine's first byte (the header placeholder), and an observer that counts
// source bytes. The adapters themselves run unchanged on the FileCallbackContext inside, whose
// destination stays null until the job has opened it.
//
// The job stages both streams (file_adapters.h): the source from the start of the engine's
// run, the destination from its open. Staging ends as soon as the engine has returned, before
// the CRC is read, the header's CRC field filled or a result decided, so everything after the
// run sees the streams exactly as the direct adapters would have left them.
#include "brima/jobs/file_jobs.h"

#include <cerrno>
#include <memory>
#include <new>

#include "brima/engine/brima_engine.h"
#include "brima/crc32/crc32.h"
#include "brima/jobs/crc_header.h"
#include "brima/jobs/file_adapters.h"
#include "fileio/open.h"

namespace brima {
namespace {

// What the engine's user parameter points to during a job.
struct JobContext {
    FileCallbackContext file;
    JobDestination destination;
    const uint8_t* preamble;  // written once the destination is open (null: nothing)
    std::size_t preamble_size;
    bool destination_is_source;  // the open found the destination to be the source
    uint64_t bytes_read;
    ReadObserver observer;
    bool source_staged = false;  // the source was read ahead: its errors count where reached
    fileio::ReadAhead read_ahead{};
    fileio::WriteBehind write_behind{};
};

// errno of the step that just failed, EIO when the system gave none.
int FailureErrno() { return errno != 0 ? errno : EIO; }

int WriteBytes(std::FILE* f, const uint8_t* bytes, std::size_t count) {
    errno = 0;
    for (std::size_t i = 0; i < count; ++i)
        if (std::fputc(bytes[i], f) == EOF) return FailureErrno();
    return 0;
}

int FillCrcField(std::FILE* f, uint32_t crc) {
    const auto field = CrcFieldBytes(crc);
    errno = 0;
    if (std::fseek(f, CRC_HEADER_CRC_POSITION - 1, SEEK_SET) != 0) return FailureErrno();
    return WriteBytes(f, field.data(), field.size());
}

int Flush(std::FILE* f) {
    errno = 0;
    return std::fflush(f) == 0 ? 0 : FailureErrno();
}

// A source read ahead may fail beyond the bytes the engine took; only a failure the engine
// reached counts then.
bool ReadFailed(const JobContext& job) {
    return job.file.read_failed || (!job.source_staged && std::ferror(job.file.source));
}

void NoteWriteFailure(FileCallbackContext* file, int error) {
    file->write_failed = true;
    file->write_error = error;
}

// Readies the destination for the job's first byte: opens it unless the caller passed it
// open, then writes the preamble. False when there is nowhere to write: the open failed (noted
// as a write failure) or a read has failed already (the destination is then left alone).
bool DestinationReady(JobContext* job) {
    if (job->file.destination != nullptr) return true;
    if (job->file.write_failed || ReadFailed(*job)) return false;
    fileio::File* out = job->destination.file;
    if (!out->is_open()) {
        const fileio::DestinationOutcome opened =
            fileio::OpenDestination(job->destination.name, job->file.source, out);
        if (opened.status != fileio::DestinationStatus::Opened) {
            job->destination_is_source = opened.status == fileio::DestinationStatus::IsTheSource;
            NoteWriteFailure(&job->file, opened.error);
            return false;
        }
    }
    job->file.destination = out->stream;
    StageDestination(&job->file, &job->write_behind);
    if (job->preamble != nullptr) WriteOutsideCrc(&job->file, job->preamble, job->preamble_size);
    return true;
}

// Once a write has failed there is no point in reading on: the engine is told the input ended.
uint32_t JobRead(uint8_t* buffer, uint32_t* size, void* param) {
    auto* job = static_cast<JobContext*>(param);
    if (WriteHasFailed(job->file)) return 0;
    const uint32_t got = ReadSource(buffer, size, &job->file);
    job->bytes_read += got;
    if (job->observer.notify != nullptr) job->observer.notify(job->bytes_read, job->observer.param);
    return got;
}

void JobWrite(uint8_t* buffer, uint32_t* size, void* param) {
    auto* job = static_cast<JobContext*>(param);
    if (*size == 0 || !DestinationReady(job)) return;
    WriteDestination(buffer, size, &job->file);
}

JobContext StartJob(std::FILE* source, JobDestination destination, uint32_t crc_over_input,
                    ReadObserver observer) {
    return {{crc_over_input, source, nullptr, CRC32_START, false, false, 0, 0},
            destination,
            nullptr,
            0,
            false,
            0,
            observer};
}

// The engine runs between this and EndStaging.
void StageSourceOf(JobContext* job) {
    job->source_staged = StageSource(&job->file, &job->read_ahead);
}

struct RunStatus {
    FileResult result;
    int error;
};

// After the engine ran: a failed read, then the destination's open or write (a flush included),
// then the engine's code.
RunStatus StatusAfterRun(JobContext* job, uint32_t code) {
    if (ReadFailed(*job))
        return {FileResult::SourceFailed, job->file.read_error != 0 ? job->file.read_error : EIO};
    if (job->destination_is_source) return {FileResult::DestinationIsSource, 0};
    if (!job->file.write_failed && job->file.destination != nullptr) {
        const int error = Flush(job->file.destination);
        if (error != 0) NoteWriteFailure(&job->file, error);
    }
    if (job->file.write_failed)
        return {FileResult::DestinationFailed,
                job->file.write_error != 0 ? job->file.write_error : EIO};
    return {FromEngineCode(code), 0};
}

}  // namespace

CompressJobOutcome CompressFileJob(std::FILE* source, JobDestination destination,
                                   const CompressJobSettings& settings, ReadObserver observer) {
    // The work area of the level's compressor, before anything is read or written.
    const WorkPtr<LevelWork> work(CreateLevelWork(settings.level));
    if (!work) return {FileResult::NoWorkArea, 0, 0};

    JobContext job = StartJob(source, destination, 1, observer);
    if (settings.with_header) {
        job.preamble = CRC_HEADER_PLACEHOLDER.data();
        job.preamble_size = CRC_HEADER_PLACEHOLDER.size();
    }
    StageSourceOf(&job);
    const uint32_t code = CompressStreamAtLevelWith(
        JobRead, JobWrite, work.get(), &job, &settings.mode, &settings.dict_size, settings.threads);
    EndStaging(&job.file);
    const uint32_t crc = ~job.file.crc;
    if (code == RESULT_OK && settings.with_header && !ReadFailed(job) && !job.file.write_failed &&
        DestinationReady(&job)) {
        const int error = FillCrcField(job.file.destination, crc);
        if (error != 0) NoteWriteFailure(&job.file, error);
    }
    const RunStatus status = StatusAfterRun(&job, code);
    return {status.result, status.error, crc};
}

DecompressJobOutcome DecompressFileJob(std::FILE* source, JobDestination destination,
                                       bool with_header, ReadObserver observer, uint32_t threads) {
    DecompressJobOutcome outcome{FileResult::Ok, 0, 0, {}, {}, 0};
    if (with_header) {
        errno = 0;
        const CrcHeader header = ReadCrcHeader(source);
        if (std::ferror(source)) {
            outcome.result = FileResult::SourceFailed;
            outcome.error = FailureErrno();
            return outcome;
        }
        if (header.cut_short || !HoldsTheWrittenWords(header)) {
            outcome.result = header.cut_short ? FileResult::ShortInput : FileResult::BadMode;
            return outcome;
        }
        outcome.header_crc_text = header.crc_text;
    }

    WorkPtr<DecompressWork> work(CreateDecompressWork());
    if (!work) {
        outcome.result = FileResult::NoWorkArea;
        return outcome;
    }

    JobContext job = StartJob(source, destination, 0, observer);
    job.file.crc_where_written = threads != 1;
    StageSourceOf(&job);
    uint32_t code;
    if (threads != 1) {
        ParallelDecompressShape shape;
        shape.threads = threads;
        code = DecompressStreamParallelShaped(JobRead, JobWrite, work.get(), &job, shape,
                                              &outcome.stream_bytes, nullptr);
    } else {
        code = DecompressStreamCounted(JobRead, JobWrite, work.get(), &job, &outcome.stream_bytes);
    }
    work.reset();
    // A stream that was found valid creates its destination even when it holds no data.
    if (code == RESULT_OK || code == RESULT_TRUNCATED) DestinationReady(&job);
    EndStaging(&job.file);
    const RunStatus status = StatusAfterRun(&job, code);
    outcome.result = status.result;
    outcome.error = status.error;
    if (outcome.result != FileResult::Ok) return outcome;

    outcome.crc = ~job.file.crc;
    outcome.computed_text = ComputedCrcText(outcome.crc);
    if (with_header && outcome.computed_text != outcome.header_crc_text)
        outcome.result = FileResult::CrcMismatch;
    return outcome;
}

void FoldDestinationClose(FileResult* result, int* error, int close_error) {
    if (close_error == 0 || *result == FileResult::SourceFailed ||
        *result == FileResult::DestinationFailed || *result == FileResult::DestinationIsSource ||
        *result == FileResult::NoWorkArea)
        return;
    *result = FileResult::DestinationFailed;
    *error = close_error;
}

}  // namespace brima
