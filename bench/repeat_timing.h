// Best of several repetitions, with the spread. The machine is shared (other builds run
// beside the benchmark), so the fastest repetition is the figure closest to what the code
// can do, and the spread between fastest and slowest says how much to trust it. A repeated
// run shorter than a second gets one untimed warm-up first; a longer one counts from the start.
#pragma once

#include <functional>

namespace bench {

struct RepeatPolicy {
    int min_repetitions;
    int max_repetitions;
    double budget_seconds;  // after min_repetitions, stop once this much time has gone
};

// A single run, for the rows measured once.
inline constexpr RepeatPolicy ONCE = {1, 1, 0.0};

struct Timing {
    double best_seconds = 0;
    double worst_seconds = 0;
    int repetitions = 0;
};

Timing TimeRepeated(const RepeatPolicy& policy, const std::function<void()>& run);

// (slowest - fastest) / fastest, in percent; 0 for a single repetition.
double SpreadPercent(const Timing& t);

// Decimal megabytes per second of bytes in the best time.
double MegabytesPerSecond(double bytes, const Timing& t);

}  // namespace bench
