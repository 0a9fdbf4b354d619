// The compress and restore jobs between two open streams.
//
// The engine gets the file adapters through a small wrapper context so that an observer can
// count source bytes; the adapters themselves run unchanged on the FileCallbackContext inside.
#include "brima/functions/file_jobs.h"

#include <memory>
#include <new>

#include "brima/engine/brima_engine.h"
#include "brima/functions/call_results.h"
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

bool WriteBytes(std::FILE* f, const uint8_t* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        if (std::fputc(bytes[i], f) == EOF) return false;
    return true;
}

bool FillCrcField(std::FILE* f, uint32_t crc) {
    const auto field = CrcFieldBytes(crc);
    return std::fseek(f, CRC_HEADER_CRC_POSITION - 1, SEEK_SET) == 0 &&
           WriteBytes(f, field.data(), field.size());
}

// The result after the engine ran: a failed read, then a failed write, then the engine's code.
std::string RunResult(bool read_ok, bool write_ok, uint32_t code) {
    if (!read_ok) return RESULT_TEXT_SOURCE_FAILED;
    if (!write_ok) return RESULT_TEXT_DESTINATION_FAILED;
    if (code != RESULT_OK) return std::to_string(code);
    return RESULT_TEXT_OK;
}

}  // namespace

CompressJobOutcome CompressFileJob(std::FILE* source, std::FILE* destination,
                                   const CompressJobSettings& settings, ReadObserver observer) {
    bool write_ok = true;
    if (settings.with_header)
        write_ok = WriteBytes(destination, CRC_HEADER_PLACEHOLDER.data(),
                              CRC_HEADER_PLACEHOLDER.size());

    std::unique_ptr<CompressWork> work(new (std::nothrow) CompressWork);
    if (!work) return {RESULT_TEXT_NO_WORK_AREA, 0};

    JobContext job{{1, source, destination, CRC32_START, false, false}, 0, observer};
    const uint32_t code = CompressStream(JobRead, JobWrite, work.get(), &job, &settings.mode,
                                         &settings.dict_size);
    work.reset();
    const bool read_ok = !job.file.read_failed && !std::ferror(source);
    const uint32_t crc = ~job.file.crc;
    write_ok = write_ok && !job.file.write_failed;
    if (code == RESULT_OK && read_ok && write_ok && settings.with_header)
        write_ok = FillCrcField(destination, crc);
    write_ok = write_ok && std::fflush(destination) == 0;
    return {RunResult(read_ok, write_ok, code), crc};
}

DecompressJobOutcome DecompressFileJob(std::FILE* source, std::FILE* destination,
                                       const CrcHeader* header, ReadObserver observer) {
    DecompressJobOutcome outcome{RESULT_TEXT_OK, 0, {}, {}};
    if (header != nullptr) outcome.header_crc_text = header->crc_text;

    std::unique_ptr<DecompressWork> work(new (std::nothrow) DecompressWork);
    if (!work) {
        outcome.result = RESULT_TEXT_NO_WORK_AREA;
        return outcome;
    }

    JobContext job{{0, source, destination, CRC32_START, false, false}, 0, observer};
    const uint32_t code = DecompressStream(JobRead, JobWrite, work.get(), &job);
    work.reset();
    const bool read_ok = !job.file.read_failed && !std::ferror(source);
    const bool write_ok = !job.file.write_failed && std::fflush(destination) == 0;
    outcome.result = RunResult(read_ok, write_ok, code);
    if (outcome.result != RESULT_TEXT_OK) return outcome;

    outcome.crc = ~job.file.crc;
    outcome.computed_text = ComputedCrcText(outcome.crc);
    if (header != nullptr && outcome.computed_text != header->crc_text)
        outcome.result = RESULT_TEXT_CRC_MISMATCH;
    return outcome;
}

void FoldDestinationClose(std::string* result, bool closed_ok) {
    if (closed_ok || *result == RESULT_TEXT_SOURCE_FAILED || *result == RESULT_TEXT_NO_WORK_AREA)
        return;
    *result = RESULT_TEXT_DESTINATION_FAILED;
}

}  // namespace brima
