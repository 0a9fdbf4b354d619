// SPDX-License-Identifier: MIT
// Enumeration of a window's children: order, snapshots, and enumerations side by side.
#include <gtest/gtest.h>

#include <vector>

#include "platform/pm.h"
#include "test_windows.h"

namespace {

using platform::test::NewWindow;

// Walks a window's children through enumeration handles and compares what comes back with the
// expected front-to-back order. The fixture gives each of its tests a new parent with three
// children, so that other windows cannot disturb the result. Rest reads from wherever an
// enumeration stands up to the NULLHANDLE that marks its end. Reading to the end does not close
// the enumeration, so the tests still pass the handle to WinEndEnumWindows.
std::vector<HWND> Rest(HENUM henum) {
    std::vector<HWND> windows;
    for (HWND hwnd = WinGetNextWindow(henum); hwnd != NULLHANDLE; hwnd = WinGetNextWindow(henum))
        windows.push_back(hwnd);
    return windows;
}

class Enumeration : public ::testing::Test {
protected:
    void SetUp() override {
        parent = NewWindow(HWND_DESKTOP);
        // The first child goes on top, the second in front of it and the third behind both, giving
        // b, a, c. This differs from the order of creation, so an enumeration in creation order
        // would be noticed.
        a = NewWindow(parent, 1, HWND_TOP);
        b = NewWindow(parent, 2, HWND_TOP);
        c = NewWindow(parent, 3, HWND_BOTTOM);
    }
    // Names only the parent, so a test may destroy a child itself beforehand, as the snapshot test
    // does with a.
    void TearDown() override { WinDestroyWindow(parent); }
    HWND parent = NULLHANDLE, a = NULLHANDLE, b = NULLHANDLE, c = NULLHANDLE;
};

TEST_F(Enumeration, GivesChildrenFrontFirstWithBottomOnesLast) {
    const HENUM henum = WinBeginEnumWindows(parent);
    EXPECT_EQ(Rest(henum), (std::vector<HWND>{b, a, c}));
    EXPECT_EQ(WinGetNextWindow(henum), NULLHANDLE) << "stays at its end";
    EXPECT_TRUE(WinEndEnumWindows(henum));
}

TEST_F(Enumeration, IsASnapshotThatPassesOverDestroyedWindows) {
    // Must begin before the two changes below: the window added later is then missing from the
    // snapshot, and the destroyed one is skipped.
    const HENUM henum = WinBeginEnumWindows(parent);
    const HWND later = NewWindow(parent, 4);
    WinDestroyWindow(a);
    EXPECT_EQ(Rest(henum), (std::vector<HWND>{b, c}));
    WinEndEnumWindows(henum);
    const HENUM again = WinBeginEnumWindows(parent);
    // The later window was created with the default HWND_TOP, so a new enumeration meets it before
    // b.
    EXPECT_EQ(Rest(again), (std::vector<HWND>{later, b, c}));
    WinEndEnumWindows(again);
}

TEST_F(Enumeration, EnumerationsRunSideBySideAndEndOnce) {
    const HENUM first = WinBeginEnumWindows(parent);
    const HENUM second = WinBeginEnumWindows(parent);
    ASSERT_NE(first, second);
    EXPECT_EQ(WinGetNextWindow(first), b);
    EXPECT_EQ(WinGetNextWindow(second), b);
    // Each enumeration keeps its own position: this one moves on to a while the second still
    // stands after b, and ending this one leaves the second usable.
    EXPECT_EQ(WinGetNextWindow(first), a);
    EXPECT_TRUE(WinEndEnumWindows(first));
    EXPECT_FALSE(WinEndEnumWindows(first));
    EXPECT_EQ(WinGetNextWindow(first), NULLHANDLE) << "an ended enumeration gives nothing";
    EXPECT_EQ(WinGetNextWindow(second), a);
    WinEndEnumWindows(second);
}

TEST_F(Enumeration, OnlyChildrenAreGivenNotGrandchildren) {
    // Puts a fourth window below the parent but one level deeper; an enumeration that went down
    // the tree would count 4.
    NewWindow(a, 9);
    const HENUM henum = WinBeginEnumWindows(parent);
    EXPECT_EQ(Rest(henum).size(), 3u);
    WinEndEnumWindows(henum);
}

TEST(EnumerationOfNoWindow, GivesNoEnumeration) {
    const HWND gone = NewWindow(HWND_DESKTOP);
    WinDestroyWindow(gone);
    EXPECT_EQ(WinBeginEnumWindows(gone), NULLHANDLE);
    EXPECT_EQ(WinGetNextWindow(NULLHANDLE), NULLHANDLE);
}

TEST(EnumerationOfTheDesktop, MeetsTopLevelWindowsButNotObjectWindows) {
    const HWND top = NewWindow(HWND_DESKTOP);
    const HWND object = NewWindow(HWND_OBJECT);
    const HENUM henum = WinBeginEnumWindows(HWND_DESKTOP);
    const std::vector<HWND> all = Rest(henum);
    WinEndEnumWindows(henum);
    // Has to stop the test on an empty list, because front() on an empty vector is undefined.
    ASSERT_FALSE(all.empty());
    // Holds even when other top-level windows exist, since this one was created last and on top.
    EXPECT_EQ(all.front(), top);
    for (HWND hwnd : all) EXPECT_NE(hwnd, object);
    WinDestroyWindow(top);
    WinDestroyWindow(object);
}

}  // namespace
