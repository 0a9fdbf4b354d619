// SPDX-License-Identifier: MIT
// Best of several repetitions, with the spread. The machine is shared (other builds run
// beside the benchmark), and its load comes and goes over seconds, so the rows of a table are
// measured in rounds, each row once per round: a row and the zlib row it is compared with
// then see the same quiet and busy moments. The fastest repetition is the figure closest to
// what the code can do; the spread between fastest and slowest says how much to trust it.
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

// One row's repetitions so far.
struct Repetitions {
    RepeatPolicy policy;
    Timing timing;
    double total_seconds = 0;
};

// Whether the row takes part in the next round.
bool WantsAnotherRound(const Repetitions& r);

// Runs once and adds the time. The first run of a repeated row that is shorter than a second
// is dominated by first touches of its buffers: it is taken as a warm-up, and run again.
// `prepare`, when given, runs before every run, off the clock.
void RunRepetition(Repetitions* r, const std::function<void()>& run,
                   const std::function<void()>& prepare = {});

// (slowest - fastest) / fastest, in percent; 0 for a single repetition.
double SpreadPercent(const Timing& t);

// Decimal megabytes per second of bytes in the best time.
double MegabytesPerSecond(double bytes, const Timing& t);

}  // namespace bench
