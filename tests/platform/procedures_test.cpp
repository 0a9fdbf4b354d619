// SPDX-License-Identifier: MIT
// Window procedures: subclassing and reading a window's procedure, synchronous messages, and
// procedures that call the window system while they run.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/pm.h"
#include "test_windows.h"

namespace {

using platform::test::NewWindow;
using platform::test::RecordingProc;

// Swaps window procedures and tells from the answer to a message which one ran. New windows start
// with RecordingProc, and the tests replace it with procedures that give fixed answers, note their
// arguments or call back into the window system. A window procedure has no argument for test data,
// so findings leave through the message result or through static variables.
MRESULT EXPENTRY AnswersSeven(HWND, ULONG, MPARAM, MPARAM) { return MRFROMLONG(7); }
// A second fixed answer makes it visible when one subclass replaces another.
MRESULT EXPENTRY AnswersEight(HWND, ULONG, MPARAM, MPARAM) { return MRFROMLONG(8); }

// Gives null for a window that no longer exists, which the tests use as the sign of failure.
PFNWP ProcOf(HWND hwnd) { return reinterpret_cast<PFNWP>(WinQueryWindowPtr(hwnd, QWP_PFNWP)); }

TEST(Subclass, ReturnsTheReplacedProcedureAndTheWindowRunsTheNewOne) {
    const HWND hwnd = NewWindow(HWND_DESKTOP);
    EXPECT_EQ(ProcOf(hwnd), &RecordingProc);
    EXPECT_EQ(WinSubclassWindow(hwnd, AnswersSeven), &RecordingProc);
    EXPECT_EQ(ProcOf(hwnd), &AnswersSeven);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(hwnd, WM_USER, nullptr, nullptr)), 7u);
    // The answer is the procedure replaced just now, not the one the window was created with.
    EXPECT_EQ(WinSubclassWindow(hwnd, AnswersEight), &AnswersSeven);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(hwnd, WM_USER, nullptr, nullptr)), 8u);
    WinDestroyWindow(hwnd);
}

TEST(Subclass, FailsForNoWindowAndForNoProcedure) {
    const HWND hwnd = NewWindow(HWND_DESKTOP);
    EXPECT_EQ(WinSubclassWindow(hwnd, nullptr), nullptr);
    EXPECT_EQ(ProcOf(hwnd), &RecordingProc) << "a refused subclassing changes nothing";
    WinDestroyWindow(hwnd);
    EXPECT_EQ(WinSubclassWindow(hwnd, AnswersSeven), nullptr);
    EXPECT_EQ(ProcOf(hwnd), nullptr);
}

TEST(QueryWindowPtr, KnowsOnlyTheProcedureIndex) {
    const HWND hwnd = NewWindow(HWND_DESKTOP);
    // Leaves out QWP_PFNWP, the index that does give a pointer.
    for (LONG index : {0L, 4L, -1L, -2L, -4L})
        EXPECT_EQ(WinQueryWindowPtr(hwnd, index), nullptr) << index;
    WinDestroyWindow(hwnd);
}

TEST(SendMsg, RunsTheProcedureOnTheCallingThreadWithTheParameters) {
    // These are static because only a lambda without captures converts to a plain procedure
    // pointer, so it cannot reach ordinary locals.
    static std::thread::id ran_on;
    static MPARAM seen1 = nullptr;
    static MPARAM seen2 = nullptr;
    const HWND hwnd = NewWindow(HWND_DESKTOP);
    WinSubclassWindow(hwnd, [](HWND, ULONG msg, MPARAM mp1, MPARAM mp2) -> MRESULT {
        ran_on = std::this_thread::get_id();
        seen1 = mp1;
        seen2 = mp2;
        return MRFROMLONG(msg + 1);
    });
    // The window belongs to the test's thread, yet the procedure must run on this one, which sends
    // the message. Joining before the last checks makes the recorded values safe to read.
    std::thread([hwnd] {
        EXPECT_EQ(LONGFROMMR(WinSendMsg(hwnd, WM_USER + 5, MPFROMLONG(11), MPFROM2SHORT(1, 2))),
                  WM_USER + 6);
        EXPECT_EQ(ran_on, std::this_thread::get_id());
    }).join();
    EXPECT_EQ(LONGFROMMP(seen1), 11u);
    EXPECT_EQ(SHORT2FROMMP(seen2), 2);
    WinDestroyWindow(hwnd);
}

TEST(SendMsg, NoWindowAndTheDefaultProcedureAnswerZero) {
    const HWND hwnd = NewWindow(HWND_DESKTOP);
    WinDestroyWindow(hwnd);
    EXPECT_EQ(WinSendMsg(hwnd, WM_USER, nullptr, nullptr), nullptr);
    EXPECT_EQ(WinSendMsg(NULLHANDLE, WM_USER, nullptr, nullptr), nullptr);
    EXPECT_EQ(WinDefWindowProc(HWND_DESKTOP, WM_USER, MPFROMLONG(1), MPFROMLONG(2)), nullptr);
}

// A procedure that uses the window system on its own window and others while it runs: the
// window system holds no lock meanwhile, so none of this may block.
MRESULT EXPENTRY BusyProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // Other messages go to the default procedure, so only WM_USER starts the work below and nested
    // messages cannot start it again.
    if (msg != WM_USER) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    const HWND child = NewWindow(hwnd, 1);
    WinSendMsg(child, WM_USER + 1, nullptr, nullptr);
    const HENUM henum = WinBeginEnumWindows(hwnd);
    const HWND first = WinGetNextWindow(henum);
    WinEndEnumWindows(henum);
    WinDestroyWindow(child);
    // From here on the window answers 7, even to the other thread's message, while this call is
    // still running.
    WinSubclassWindow(hwnd, AnswersSeven);
    std::thread other([hwnd] { WinSendMsg(hwnd, WM_USER + 2, nullptr, nullptr); });
    // Waits inside the procedure, so a lock held by the window system during a message would show
    // up as a deadlock.
    other.join();
    // Only compares handle values, as the child is already destroyed. A non-null answer means that
    // the enumeration gave the child.
    return MRFROMHWND(first == child ? child : NULLHANDLE);
}

TEST(SendMsg, ProcedureMayUseTheWindowSystemAndOtherThreadsMayToo) {
    const HWND hwnd = NewWindow(HWND_DESKTOP);
    WinSubclassWindow(hwnd, BusyProc);
    EXPECT_NE(WinSendMsg(hwnd, WM_USER, nullptr, nullptr), nullptr);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(hwnd, WM_USER, nullptr, nullptr)), 7u)
        << "subclassed from inside";
    WinDestroyWindow(hwnd);
}

std::atomic<int> outer_calls{0};

MRESULT EXPENTRY ReplacesItselfProc(HWND hwnd, ULONG msg, MPARAM, MPARAM) {
    ++outer_calls;
    if (msg == WM_USER) {
        // The running call is not cut short by its own replacement: it still returns 1, and the
        // next WM_USER gets 8.
        WinSubclassWindow(hwnd, AnswersEight);
        return MRFROMLONG(1);
    }
    return nullptr;
}

TEST(Subclass, DuringAMessageTakesEffectFromTheNextMessage) {
    const HWND hwnd = NewWindow(HWND_DESKTOP);
    WinSubclassWindow(hwnd, ReplacesItselfProc);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(hwnd, WM_USER, nullptr, nullptr)), 1u);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(hwnd, WM_USER, nullptr, nullptr)), 8u);
    // One entry in all shows that subclassing sent this procedure no message and that the second
    // WM_USER went to its replacement.
    EXPECT_EQ(outer_calls.load(), 1);
    WinDestroyWindow(hwnd);
}

}  // namespace
