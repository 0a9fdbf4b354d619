// SPDX-License-Identifier: MIT
// Subclassing that saves the replaced procedure first, and passing messages on to it.
#include <gtest/gtest.h>

#include <atomic>

#include "lumarex/hooks.h"
#include "platform/pm.h"

namespace {

using lumarex::PassOn;
using lumarex::SubclassResult;
using lumarex::SubclassWindowSavingPrevious;

// The answer is the message number plus 100, so a caller can tell that this procedure, and not the
// default one, handled the message. WM_CREATE needs a null answer because any other would refuse
// the window.
MRESULT EXPENTRY Original(HWND, ULONG msg, MPARAM, MPARAM) {
    return msg == WM_CREATE ? nullptr : MRFROMLONG(msg + 100);  // accepts its creation
}
MRESULT EXPENTRY Ours(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Ours reads this on each message, so it has to hold the replaced procedure by the time Ours can
// be called. It outlives a test, hence the reset at the start of the one that uses it.
std::atomic<PFNWP> saved{nullptr};

MRESULT EXPENTRY Ours(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return PassOn(saved, hwnd, msg, mp1, mp2);
}

HWND NewWindow() {
    WinRegisterClass(NULLHANDLE, "TEST_ORIGINAL", Original, 0, 0);
    return WinCreateWindow(HWND_DESKTOP, "TEST_ORIGINAL", "", 0, 0, 0, 0, 0, NULLHANDLE, HWND_TOP,
                           0, nullptr, nullptr);
}

TEST(SubclassWindowSavingPrevious, SavesTheReplacedProcedureAndNeverOurOwn) {
    saved = nullptr;
    const HWND hwnd = NewWindow();
    EXPECT_EQ(SubclassWindowSavingPrevious(hwnd, Ours, saved), SubclassResult::SUBCLASSED);
    EXPECT_EQ(saved.load(), &Original);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(hwnd, WM_USER, nullptr, nullptr)), WM_USER + 100)
        << "passed on";
    EXPECT_EQ(SubclassWindowSavingPrevious(hwnd, Ours, saved), SubclassResult::ALREADY_OURS);
    EXPECT_EQ(saved.load(), &Original)
        << "a second subclassing must not save Ours as the previous one";
    WinDestroyWindow(hwnd);
    EXPECT_EQ(SubclassWindowSavingPrevious(hwnd, Ours, saved), SubclassResult::FAILED);
    EXPECT_EQ(saved.load(), &Original);
}

TEST(PassOn, GoesToTheDefaultProcedureWhileNothingIsSaved) {
    std::atomic<PFNWP> none{nullptr};
    // The null answer can't be Original's, which would give WM_USER + 100 as in the second half of
    // the test.
    EXPECT_EQ(PassOn(none, HWND_DESKTOP, WM_USER, nullptr, nullptr), nullptr);
    std::atomic<PFNWP> original{Original};
    EXPECT_EQ(LONGFROMMR(PassOn(original, HWND_DESKTOP, WM_USER, nullptr, nullptr)), WM_USER + 100);
}

}  // namespace
