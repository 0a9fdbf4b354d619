// Repetitions on the monotonic clock.
#include "bench/repeat_timing.h"

#include <algorithm>
#include <chrono>

namespace bench {
namespace {

// Runs longer than this count from the first one: a warm-up would only cost time.
constexpr double WARM_UP_LIMIT_SECONDS = 1.0;

}  // namespace

Timing TimeRepeated(const RepeatPolicy& policy, const std::function<void()>& run) {
    using Clock = std::chrono::steady_clock;
    Timing t;
    double total = 0;
    if (policy.max_repetitions > 1) {
        // A short run is dominated by first touches of its output buffer and caches; run it
        // once untimed so the repetitions measure the code.
        const auto start = Clock::now();
        run();
        total = std::chrono::duration<double>(Clock::now() - start).count();
        if (total >= WARM_UP_LIMIT_SECONDS) {
            t = {total, total, 1};
        } else {
            total = 0;
        }
    }
    while (t.repetitions < policy.max_repetitions &&
           (t.repetitions < policy.min_repetitions || total < policy.budget_seconds)) {
        const auto start = Clock::now();
        run();
        const double s = std::chrono::duration<double>(Clock::now() - start).count();
        t.best_seconds = t.repetitions == 0 ? s : std::min(t.best_seconds, s);
        t.worst_seconds = std::max(t.worst_seconds, s);
        total += s;
        ++t.repetitions;
    }
    return t;
}

double SpreadPercent(const Timing& t) {
    return t.best_seconds > 0 ? 100.0 * (t.worst_seconds - t.best_seconds) / t.best_seconds : 0;
}

double MegabytesPerSecond(double bytes, const Timing& t) {
    return t.best_seconds > 0 ? bytes / t.best_seconds / 1e6 : 0;
}

}  // namespace bench
