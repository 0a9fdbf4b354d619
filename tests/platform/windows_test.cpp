// SPDX-License-Identifier: MIT
// Windows: creation and what a window knows (class, id, parent, owner, process), class
// registration, and destruction of a window with its children.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/pm.h"
#include "test_windows.h"

namespace {

using platform::test::NewWindow;
using platform::test::RECORDING_CLASS;

// Returns the class name as the call reports it: the buffer is cut at the returned length, so a
// wrong length shows up as a wrong string. The filler 0x7f is no part of a real name, so bytes the
// call did not write stand out. The buffer holds at least one byte even when size is zero or
// negative.
std::string ClassNameOf(HWND hwnd, LONG size = 100) {
    std::string buffer(static_cast<std::size_t>(size > 0 ? size : 1), '\x7f');
    const LONG length = WinQueryClassName(hwnd, size, buffer.data());
    return buffer.substr(0, static_cast<std::size_t>(length));
}

// Each row spoils one argument and leaves the others usable, so a refusal can only come from the
// argument that the row names.
TEST(CreateWindow, RefusesAnUnknownClassParentOrOwner) {
    // A handle that was valid once and is no longer. It serves as parent in one row and as owner
    // in another, which tests more than a null handle does.
    const HWND gone = NewWindow(HWND_DESKTOP);
    WinDestroyWindow(gone);
    const struct {
        const char* what;
        HWND parent;
        PCSZ class_name;
        HWND owner;
    } cases[] = {
        {"unregistered class", HWND_DESKTOP, "NO_SUCH_CLASS", NULLHANDLE},
        {"null class", HWND_DESKTOP, nullptr, NULLHANDLE},
        {"destroyed parent", gone, RECORDING_CLASS, NULLHANDLE},
        {"null parent", NULLHANDLE, RECORDING_CLASS, NULLHANDLE},
        {"destroyed owner", HWND_DESKTOP, RECORDING_CLASS, gone},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WinCreateWindow(c.parent, c.class_name, "", 0, 0, 0, 0, 0, c.owner, HWND_TOP, 0,
                                  nullptr, nullptr),
                  NULLHANDLE)
            << c.what;
}

// One window serves as both parent and owner, so the two queries must agree. Destroying it at the
// end also takes the new window, its child, with it.
TEST(CreateWindow, NewWindowKnowsItsParentOwnerIdClassAndProcess) {
    const HWND owner = NewWindow(HWND_DESKTOP);
    const HWND hwnd = NewWindow(owner, 77, HWND_TOP, owner);
    ASSERT_NE(hwnd, NULLHANDLE);
    EXPECT_TRUE(WinIsWindow(NULLHANDLE, hwnd));
    EXPECT_EQ(WinQueryWindow(hwnd, QW_PARENT), owner);
    EXPECT_EQ(WinQueryWindow(hwnd, QW_OWNER), owner);
    EXPECT_EQ(WinWindowFromID(owner, 77), hwnd);
    EXPECT_EQ(ClassNameOf(hwnd), RECORDING_CLASS);
    PID pid = 0;
    TID tid = 0;
    ASSERT_TRUE(WinQueryWindowProcess(hwnd, &pid, &tid));
    EXPECT_EQ(pid, static_cast<PID>(getpid()));
    EXPECT_EQ(tid, 1u) << "made on the first thread";
    WinDestroyWindow(owner);
}

// The windows form a chain: parent, then id 5, then id 6. A lookup from the top must stop after
// one level.
TEST(CreateWindow, WindowFromIdLooksAtChildrenOnly) {
    const HWND parent = NewWindow(HWND_DESKTOP);
    const HWND child = NewWindow(parent, 5);
    NewWindow(child, 6);
    EXPECT_EQ(WinWindowFromID(parent, 5), child);
    EXPECT_EQ(WinWindowFromID(parent, 6), NULLHANDLE) << "a grandchild is not a child";
    EXPECT_EQ(WinWindowFromID(parent, 7), NULLHANDLE);
    WinDestroyWindow(parent);
    // With the parent gone, its old handle must yield nothing, even for an id that was found a
    // moment ago.
    EXPECT_EQ(WinWindowFromID(parent, 5), NULLHANDLE);
}

// The size counts the terminating NUL: 5 leaves room for four characters, a size equal to the
// name's length loses the last character, and one more is the first size that holds the whole
// name. Zero and negative sizes must report length 0.
TEST(ClassName, IsCutToFitWithItsNul) {
    const HWND hwnd = NewWindow(HWND_DESKTOP);
    const std::string full = RECORDING_CLASS;
    const struct {
        LONG size;
        std::string expected;
    } cases[] = {
        {0, ""},
        {-3, ""},
        {1, ""},
        {5, full.substr(0, 4)},
        {static_cast<LONG>(full.size()), full.substr(0, full.size() - 1)},
        {static_cast<LONG>(full.size() + 1), full},
        {100, full},
    };
    for (const auto& c : cases) {
        // Ten bytes longer than the largest size in the table, so that the byte just past the
        // stated size exists and can be checked for the filler.
        std::string buffer(110, '\x7f');
        const LONG length = WinQueryClassName(hwnd, c.size, buffer.data());
        EXPECT_EQ(buffer.substr(0, static_cast<std::size_t>(length)), c.expected)
            << "size " << c.size;
        // With size 0 or below there is no room even for the NUL, so only the returned length is
        // checked.
        if (c.size > 0) {
            EXPECT_EQ(buffer[static_cast<std::size_t>(length)], '\0') << "size " << c.size;
            EXPECT_EQ(buffer[static_cast<std::size_t>(c.size)], '\x7f') << "wrote past the buffer";
        }
    }
    WinDestroyWindow(hwnd);
}

// Built-in classes have no textual name of their own, so the query answers with a number sign and
// the number. The menu is a child of the frame and goes when the frame is destroyed.
TEST(ClassName, BuiltInClassesAreNamedByTheirNumber) {
    const HWND frame = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "", 0, 0, 0, 0, 0, NULLHANDLE,
                                       HWND_TOP, 0, nullptr, nullptr);
    const HWND menu = WinCreateWindow(frame, WC_MENU, "", 0, 0, 0, 0, 0, frame, HWND_TOP, FID_MENU,
                                      nullptr, nullptr);
    EXPECT_EQ(ClassNameOf(frame), "#1");
    EXPECT_EQ(ClassNameOf(menu), "#4");
    WinDestroyWindow(frame);
}

// The menu class is tried both as the text "#4" and as the WC_MENU constant, since either form
// would clash with a built-in class. The last call has a usable name, so only the missing
// procedure can cause its refusal.
TEST(RegisterClass, RefusesNumberedNamesEmptyNamesAndNoProcedure) {
    EXPECT_FALSE(WinRegisterClass(NULLHANDLE, "#4", platform::test::RecordingProc, 0, 0));
    EXPECT_FALSE(WinRegisterClass(NULLHANDLE, WC_MENU, platform::test::RecordingProc, 0, 0));
    EXPECT_FALSE(WinRegisterClass(NULLHANDLE, "", platform::test::RecordingProc, 0, 0));
    EXPECT_FALSE(WinRegisterClass(NULLHANDLE, nullptr, platform::test::RecordingProc, 0, 0));
    EXPECT_FALSE(WinRegisterClass(NULLHANDLE, "TEST_NO_PROC", nullptr, 0, 0));
}

// Records the message first, so the test can see what arrived, then answers TRUE to WM_CREATE,
// which tells the creating call to give up. The result of the recording procedure is dropped;
// other messages get a null result.
MRESULT EXPENTRY RefusingProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    platform::test::RecordingProc(hwnd, msg, mp1, mp2);
    return msg == WM_CREATE ? MRFROMLONG(TRUE) : nullptr;
}

TEST(CreateWindow, ProcedureThatRefusesWmCreateLeavesNoWindow) {
    ASSERT_TRUE(WinRegisterClass(NULLHANDLE, "TEST_REFUSING", RefusingProc, 0, 0));
    const HWND parent = NewWindow(HWND_DESKTOP);
    // Creating the parent may have been recorded too. Clearing here makes the count below cover
    // the refused window alone.
    platform::test::received.clear();
    EXPECT_EQ(WinCreateWindow(parent, "TEST_REFUSING", "", 0, 0, 0, 0, 0, NULLHANDLE, HWND_TOP, 9,
                              nullptr, nullptr),
              NULLHANDLE);
    // Exactly one message: the refused window hears WM_CREATE and no WM_DESTROY afterwards.
    ASSERT_EQ(platform::test::received.size(), 1u);
    EXPECT_EQ(platform::test::received[0].msg, WM_CREATE);
    // The handle that the procedure was given must be dead by now, and the parent must not still
    // list a child with id 9.
    EXPECT_FALSE(WinIsWindow(NULLHANDLE, platform::test::received[0].hwnd));
    EXPECT_EQ(WinWindowFromID(parent, 9), NULLHANDLE);
    WinDestroyWindow(parent);
}

// Builds a parent with two children and a grandchild beneath the first, then destroys only the
// parent. Just the parent's place in the order is fixed; the order among its descendants is left
// open.
TEST(DestroyWindow, ParentHearsOfItBeforeItsChildrenAndAllAreGone) {
    const HWND parent = NewWindow(HWND_DESKTOP);
    const HWND first = NewWindow(parent, 1);
    const HWND grandchild = NewWindow(first, 2);
    const HWND second = NewWindow(parent, 3);
    platform::test::received.clear();
    ASSERT_TRUE(WinDestroyWindow(parent));
    std::vector<HWND> destroyed;
    // Destruction may bring other messages as well, so only WM_DESTROY is picked out, in order of
    // arrival. Four are expected, one for each window.
    for (const auto& r : platform::test::received)
        if (r.msg == WM_DESTROY) destroyed.push_back(r.hwnd);
    ASSERT_EQ(destroyed.size(), 4u);
    EXPECT_EQ(destroyed[0], parent);
    for (HWND hwnd : {parent, first, grandchild, second})
        EXPECT_FALSE(WinIsWindow(NULLHANDLE, hwnd));
    EXPECT_FALSE(WinDestroyWindow(parent)) << "destroyed once only";
    // The desktop and the object window are the roots that other windows hang from, so a request
    // to destroy either must fail.
    EXPECT_FALSE(WinDestroyWindow(HWND_DESKTOP));
    EXPECT_FALSE(WinDestroyWindow(HWND_OBJECT));
}

// Stays null unless LookingProc finds its own window still valid while handling WM_DESTROY.
HWND still_found_during_destroy = NULLHANDLE;

// Asks about its own handle from inside the message, the one moment that the test cannot observe
// from outside. The null result also lets WM_CREATE succeed.
MRESULT EXPENTRY LookingProc(HWND hwnd, ULONG msg, MPARAM, MPARAM) {
    if (msg == WM_DESTROY && WinIsWindow(NULLHANDLE, hwnd)) still_found_during_destroy = hwnd;
    return nullptr;
}

TEST(DestroyWindow, WindowCountsAsGoneWhileItsWmDestroyIsDelivered) {
    ASSERT_TRUE(WinRegisterClass(NULLHANDLE, "TEST_LOOKING", LookingProc, 0, 0));
    const HWND hwnd = WinCreateWindow(HWND_DESKTOP, "TEST_LOOKING", "", 0, 0, 0, 0, 0, NULLHANDLE,
                                      HWND_TOP, 0, nullptr, nullptr);
    ASSERT_NE(hwnd, NULLHANDLE);
    WinDestroyWindow(hwnd);
    EXPECT_EQ(still_found_during_destroy, NULLHANDLE);
}

// The second window is made right after the first is destroyed, when reuse of the handle would be
// likeliest. A stale handle must not come to mean a different window.
TEST(DestroyWindow, HandlesAreNotGivenOutAgain) {
    const HWND first = NewWindow(HWND_DESKTOP);
    WinDestroyWindow(first);
    const HWND second = NewWindow(HWND_DESKTOP);
    EXPECT_NE(first, second);
    EXPECT_FALSE(WinIsWindow(NULLHANDLE, first));
    WinDestroyWindow(second);
}

}  // namespace
