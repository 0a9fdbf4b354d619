// SPDX-License-Identifier: MIT
// BRIMA_ASSERT(condition): an invariant the engine relies on, checked in a checked build and
// compiled out otherwise.
//
// A checked build (-DBRIMA_CHECKED=ON; the default for Debug, sanitizer and fuzz builds) turns
// the conditions the decoders and the bit writer depend on into checks: a condition that
// fails prints where and what, then aborts, which the sanitizers and libFuzzer report with the
// stack and the input. Release and RelWithDebInfo builds leave them out, so they cost nothing
// there; a condition must have no side effects.
#pragma once

#if defined(BRIMA_CHECKED) && BRIMA_CHECKED

#include <cstdio>
#include <cstdlib>

namespace brima {

[[noreturn, gnu::cold]] inline void AssertionFailed(const char* condition, const char* file,
                                                    int line) {
    std::fprintf(stderr, "%s:%d: engine invariant failed: %s\n", file, line, condition);
    std::abort();
}

}  // namespace brima

#define BRIMA_ASSERT(condition) \
    ((condition) ? static_cast<void>(0) : ::brima::AssertionFailed(#condition, __FILE__, __LINE__))

#else

// The condition is not evaluated, but its names stay used.
#define BRIMA_ASSERT(condition) static_cast<void>(sizeof(!(condition)))

#endif
