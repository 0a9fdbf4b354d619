// SPDX-License-Identifier: MIT
// Test hooks of DosWaitThread: the points at which a waiter goes to sleep or has been woken,
// so that a test can hold one waiter at such a point while another runs and so force an
// interleaving that the scheduler would give only now and then.
//
// A program never sets a hook. With none set the waits run exactly as without this header.
// The hook is called with the thread table's lock held at WAIT_FOR_ANY_SLEEPS and
// WAIT_FOR_ONE_SLEEPS (it must not call the base services then), and with the lock released
// at WAIT_FOR_ONE_WOKE, where it may block for as long as the test needs.
#pragma once

#include "platform/os2def.h"

namespace platform {

enum class WaitPoint {
    WAIT_FOR_ANY_SLEEPS,  // DosWaitThread for any thread found none to collect and sleeps
    WAIT_FOR_ONE_SLEEPS,  // DosWaitThread for one thread counts itself a waiter and sleeps
    WAIT_FOR_ONE_WOKE,    // that thread has ended; the waiter is about to collect it
};

using WaitHook = void (*)(WaitPoint point);

// Sets the hook (null: none). Set it while no thread waits.
PLATFORM_API void SetWaitHook(WaitHook hook);

}  // namespace platform
