// SPDX-License-Identifier: MIT
// Finding and hooking the host's server window, step by step in one process (the hook state
// lives as long as the process): nothing to hook, a window that already runs our procedure,
// other classes passed over, the class matched apart from ASCII case, and hooked once only.
#include <gtest/gtest.h>

#include "lumarex/host_contract.h"
#include "lumarex/hooks.h"
#include "platform/pm.h"

namespace {

MRESULT EXPENTRY HostServer(HWND, ULONG msg, MPARAM, MPARAM) {
    return msg == WM_CREATE || msg == lumarex::OPEN_FRAME_MESSAGE ? nullptr : MRFROMLONG(42);
}

HWND NewTopLevel(const char* class_name) {
    WinRegisterClass(NULLHANDLE, class_name, HostServer, 0, 0);
    return WinCreateWindow(HWND_DESKTOP, class_name, "", 0, 0, 0, 0, 0, NULLHANDLE, HWND_TOP, 0,
                           nullptr, nullptr);
}

PFNWP ProcOf(HWND hwnd) { return reinterpret_cast<PFNWP>(WinQueryWindowPtr(hwnd, QWP_PFNWP)); }

TEST(HookServerWindow, HooksTheFirstServerWindowOnceAndOnlyWhenItCouldSubclassIt) {
    EXPECT_EQ(lumarex::HookServerWindow(), 0) << "no server window yet";

    const HWND other = NewTopLevel("LUMAR_EDITOR");
    EXPECT_EQ(lumarex::HookServerWindow(), 0) << "another class is passed over";
    EXPECT_EQ(ProcOf(other), &HostServer);

    const HWND already_ours = NewTopLevel("LUMAR_SERVER");
    WinSubclassWindow(already_ours, ServerWindowProc);
    EXPECT_EQ(lumarex::HookServerWindow(), 0)
        << "a window already on ServerWindowProc does not count";
    EXPECT_EQ(lumarex::HookServerWindow(), 0) << "and is looked for again";
    WinDestroyWindow(already_ours);

    const HWND server = NewTopLevel("Lumar_Server");
    const HWND later = NewTopLevel("LUMAR_SERVER");  // in front of the other: enumerated first
    EXPECT_EQ(lumarex::HookServerWindow(), 1);
    EXPECT_EQ(ProcOf(later), &ServerWindowProc);
    EXPECT_EQ(ProcOf(server), &HostServer) << "only the first one found is hooked";
    EXPECT_EQ(LONGFROMMR(WinSendMsg(later, WM_USER + 7, nullptr, nullptr)), 42u) << "passed on";

    WinSubclassWindow(server, HostServer);
    EXPECT_EQ(lumarex::HookServerWindow(), 1) << "hooked once for the life of the process";
    EXPECT_EQ(ProcOf(server), &HostServer);
    for (HWND hwnd : {other, server, later}) WinDestroyWindow(hwnd);
}

}  // namespace
