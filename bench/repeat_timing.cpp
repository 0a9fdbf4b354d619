// SPDX-License-Identifier: MIT
// Repetitions on the monotonic clock.
#include "bench/repeat_timing.h"

#include <algorithm>
#include <chrono>

namespace bench {
namespace {

// Runs longer than this count from the first one: a warm-up would only cost time.
constexpr double WARM_UP_LIMIT_SECONDS = 1.0;

// prepare finishes before the clock is first read, so its cost never enters the result. It may be
// empty, hence the test.
double SecondsOf(const std::function<void()>& run, const std::function<void()>& prepare) {
    if (prepare) prepare();
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

// The maximum wins over everything, and the minimum wins over the budget. With {3, 10, 2.0}, a row
// at 3 runs and 1.5 s goes on, while one at 3 runs and 2.1 s stops.
bool WantsAnotherRound(const Repetitions& r) {
    const int done = r.timing.repetitions;
    return done < r.policy.max_repetitions &&
           (done < r.policy.min_repetitions || r.total_seconds < r.policy.budget_seconds);
}

// A warm-up's time is overwritten, so it enters neither the repetition count nor the budget. Rows
// with a maximum of 1 skip it and run exactly once.
void RunRepetition(Repetitions* r, const std::function<void()>& run,
                   const std::function<void()>& prepare) {
    double s = SecondsOf(run, prepare);
    if (r->timing.repetitions == 0 && r->policy.max_repetitions > 1 && s < WARM_UP_LIMIT_SECONDS)
        s = SecondsOf(run, prepare);
    Timing& t = r->timing;
    // best_seconds starts at 0, which would win every min, so the first time is taken as it is.
    t.best_seconds = t.repetitions == 0 ? s : std::min(t.best_seconds, s);
    t.worst_seconds = std::max(t.worst_seconds, s);
    ++t.repetitions;
    r->total_seconds += s;
}

// Best 0.20 s and worst 0.25 s give 25.
double SpreadPercent(const Timing& t) {
    return t.best_seconds > 0 ? 100.0 * (t.worst_seconds - t.best_seconds) / t.best_seconds : 0;
}

double MegabytesPerSecond(double bytes, const Timing& t) {
    return t.best_seconds > 0 ? bytes / t.best_seconds / 1e6 : 0;
}

}  // namespace bench
