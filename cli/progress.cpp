// Drawing the progress line.
#include "cli/progress.h"

#include <cstdio>
#include <unistd.h>
#include <utility>

namespace brima_cli {
namespace {

void Notify(uint64_t bytes_read, void* param) {
    UpdateProgress(static_cast<Progress*>(param), bytes_read);
}

}  // namespace

Progress StartProgress(std::string label, uint64_t input_size) {
    Progress progress;
    progress.active = input_size > PROGRESS_THRESHOLD && isatty(STDERR_FILENO) == 1;
    progress.label = std::move(label);
    progress.total = input_size;
    return progress;
}

brima::ReadObserver ObserverFor(Progress* progress) {
    if (!progress->active) return {};
    return {Notify, progress};
}

void UpdateProgress(Progress* progress, uint64_t bytes_read) {
    if (!progress->active) return;
    // The input may grow while it is read; the line never claims more than 100%.
    const uint64_t done = bytes_read < progress->total ? bytes_read : progress->total;
    const int percent = static_cast<int>(done * 100 / progress->total);
    if (percent == progress->shown) return;
    progress->shown = percent;
    std::fprintf(stderr, "\rbrima: %s %3d%%", progress->label.c_str(), percent);
    std::fflush(stderr);
}

void FinishProgress(Progress* progress, bool completed) {
    if (!progress->active) return;
    if (completed) UpdateProgress(progress, progress->total);
    if (progress->shown < 0) return;
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

}  // namespace brima_cli
