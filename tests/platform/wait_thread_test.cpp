// SPDX-License-Identifier: MIT
// DosWaitThread with one waiter for a thread by its id and another for any thread, in the
// order that leaves the second asleep for ever unless collecting a thread wakes it: the
// thread ends, the waiter for any thread looks first, finds the ended thread claimed by the
// other waiter and sleeps again; then the first waiter collects it. The wait hooks hold the
// first waiter until the second is asleep again, whichever of the two the scheduler wakes
// first.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "platform/dos.h"
#include "platform/wait_hooks.h"

namespace {

using platform::WaitPoint;

std::atomic<int> any_sleeps{0};
std::atomic<bool> one_sleeps{false};

void Hook(WaitPoint point) {
    switch (point) {
        case WaitPoint::WAIT_FOR_ANY_SLEEPS: ++any_sleeps; break;
        case WaitPoint::WAIT_FOR_ONE_SLEEPS: one_sleeps = true; break;
        case WaitPoint::WAIT_FOR_ONE_WOKE:
            // The ended thread is the waiter for any thread's to look at: let it look and go
            // back to sleep (its second sleep) before this waiter collects the thread.
            while (any_sleeps.load() < 2) std::this_thread::yield();
            break;
    }
}

std::atomic<bool> release{false};

VOID APIENTRY RunsUntilReleased(ULONG) {
    while (!release.load()) std::this_thread::yield();
}

VOID APIENTRY EndsAtOnce(ULONG) {}

void WaitUntil(const std::atomic<bool>& flag) {
    while (!flag.load()) std::this_thread::yield();
}

TEST(WaitThread, WaiterForAnyThreadIsWokenWhenTheLastThreadIsCollectedByItsOwnWaiter) {
    platform::SetWaitHook(Hook);
    TID target = 0;
    ASSERT_EQ(DosCreateThread(&target, RunsUntilReleased, 0, CREATE_READY, 0), NO_ERROR);

    std::future<APIRET> by_id = std::async(std::launch::async, [target] {
        TID tid = target;
        return DosWaitThread(&tid, DCWW_WAIT);
    });
    WaitUntil(one_sleeps);
    std::future<APIRET> for_any = std::async(std::launch::async, [] {
        TID tid = 0;
        return DosWaitThread(&tid, DCWW_WAIT);
    });
    while (any_sleeps.load() < 1) std::this_thread::yield();

    release = true;
    EXPECT_EQ(by_id.get(), NO_ERROR);
    // Not a timing: a bound on a hang. Should the waiter for any thread still sleep, a thread
    // that ends wakes it, so that the test ends either way.
    const bool answered = for_any.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    EXPECT_TRUE(answered)
        << "the waiter for any thread slept on after the last thread was collected";
    if (!answered) {
        platform::SetWaitHook(nullptr);
        TID extra = 0;
        DosCreateThread(&extra, EndsAtOnce, 0, CREATE_READY, 0);
    }
    EXPECT_EQ(for_any.get(), answered ? ERROR_INVALID_THREADID : NO_ERROR);
    platform::SetWaitHook(nullptr);
}

}  // namespace
