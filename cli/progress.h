// The progress line of `brima` on standard error.
//
// It is shown only when standard error is a terminal and the input is a regular file of more
// than PROGRESS_THRESHOLD bytes (a pipe has no known length, and small files finish before a
// line would be worth reading). The line is rewritten in place with a carriage return each
// time the whole percentage changes, and ended with a newline when the run is over, so an
// error message that follows starts on a line of its own.
#pragma once

#include <cstdint>
#include <string>

#include "brima/functions/file_jobs.h"

namespace brima_cli {

inline constexpr uint64_t PROGRESS_THRESHOLD = 64ull * 1024 * 1024;

struct Progress {
    bool active = false;  // decided once by StartProgress
    std::string label;    // "compressing big.iso"
    uint64_t total = 0;   // bytes of input expected
    int shown = -1;       // last percentage written, -1 before the first
};

// Decides whether a line is shown and returns the record in its starting state.
Progress StartProgress(std::string label, uint64_t input_size);
// An observer for the file jobs that updates the line from the count of bytes read.
brima::ReadObserver ObserverFor(Progress* progress);
// Updates the line for bytes read so far (nothing when inactive).
void UpdateProgress(Progress* progress, uint64_t bytes_read);
// Ends the line (nothing when inactive). A run that completed shows 100% first: the
// decompressor stops at the stream's end code and may leave the last bytes of a file unread.
void FinishProgress(Progress* progress, bool completed);

}  // namespace brima_cli
