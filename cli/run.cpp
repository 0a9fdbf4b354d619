// SPDX-License-Identifier: MIT
// The scheduler of the files' work.
#include "cli/run.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "cli/operand.h"
#include "cli/report.h"
#include "cli/work.h"

namespace brima::cli {
namespace {

// Runs the chosen action on the operands and folds their reports into one exit status. RunFiles
// expands the operands, then either works through them on the calling thread or passes them to
// RunAtOnce, whose workers draw indexes from a shared counter and fill one slot per file. In both
// cases emit runs on the calling thread in operand order, so its titles flag needs no lock. An
// operand already marked done brings its own report and skips the work.
Report WorkOnFile(const Options& o, const Operand& operand, bool progress_allowed) {
    if (operand.done) return operand.report;
    const std::string& file = operand.file;
    switch (o.action) {
        case Action::COMPRESS: return CompressFile(o, file, progress_allowed);
        case Action::CRC: return CrcOfFile(o, file);
        case Action::DECOMPRESS:
        case Action::TEST:
        case Action::LIST: break;
    }
    return RestoreFile(o, file, progress_allowed);
}

bool UsesStandardStreams(const Options& o, const std::vector<Operand>& files) {
    if (o.to_stdout || OutputDescriptor(o.output) >= 0) return true;
    for (const auto& file : files)
        if (file.file == STANDARD_STREAM) return true;
    return false;
}

// The reports of files worked on at once, handed to the writer in order.
struct Results {
    // Sized before the first worker starts and never resized. A slot is filled by the worker that
    // drew its index and then moved out by the writer.
    std::vector<Report> reports;
    // vector<bool> may pack neighbouring flags into one word, so even different indexes need the
    // lock.
    std::vector<bool> ready;
    std::mutex lock;
    std::condition_variable changed;
};

int RunAtOnce(const Options& o, const std::vector<Operand>& files, unsigned threads,
              const std::function<int(Report)>& emit) {
    Results results;
    results.reports.resize(files.size());
    results.ready.assign(files.size(), false);
    std::atomic<std::size_t> next{0};
    auto worker = [&] {
        // Each index goes to one worker. With 3 files and 2 threads the draws are 0 to 4: both
        // workers leave on an index past the end.
        for (std::size_t i = next++; i < files.size(); i = next++) {
            Report r = WorkOnFile(o, files[i], false);
            std::lock_guard<std::mutex> hold(results.lock);
            results.reports[i] = std::move(r);
            results.ready[i] = true;
            results.changed.notify_all();
        }
    };
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t) workers.emplace_back(worker);
    int status = STATUS_OK;
    for (std::size_t i = 0; i < files.size(); ++i) {
        std::unique_lock<std::mutex> hold(results.lock);
        // The predicate also covers a report stored before the wait began and a wake-up meant for
        // another file.
        results.changed.wait(hold, [&] { return results.ready[i]; });
        Report r = std::move(results.reports[i]);
        // Released before emit, so slow output does not keep workers from storing their reports.
        hold.unlock();
        status = CombineStatus(status, emit(r));
    }
    for (auto& w : workers) w.join();
    return status;
}

}  // namespace

int RunFiles(const Options& given) {
    std::vector<std::string> operands = given.files;
    if (operands.empty()) operands.emplace_back(STANDARD_STREAM);
    const std::vector<Operand> files = ExpandOperands(given, operands);
    // The work sees the files that -r found as if they had been named.
    Options o = given;
    if (o.recursive) {
        o.files.clear();
        for (const auto& f : files) o.files.push_back(f.file);
    }
    // -l's titles come with the first line listed: a run that lists nothing prints none.
    bool titles_due = o.action == Action::LIST && o.verbosity > 0;
    auto emit = [&titles_due](Report r) {
        if (titles_due && !r.out.empty()) {
            r.out.insert(0, ListingTitles());
            titles_due = false;
        }
        return Emit(r);
    };
    const bool sequential = UsesStandardStreams(o, files);
    // Never more threads than files: 8 asked for 3 files gives 3. A result of 0 or 1 takes the
    // sequential loop below.
    const unsigned threads =
        sequential ? 1u : static_cast<unsigned>(std::min<std::size_t>(o.threads, files.size()));
    if (threads > 1) return RunAtOnce(o, files, threads, emit);
    int status = STATUS_OK;
    for (const auto& file : files) {
        const Report r = WorkOnFile(o, file, o.verbosity > 0);
        status = CombineStatus(status, emit(r));
    }
    return status;
}

}  // namespace brima::cli
