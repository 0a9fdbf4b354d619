// SPDX-License-Identifier: MIT
// Small helpers the platform tests share: windows of a test class whose procedure records
// what it receives, and a private parent so that a test sees only its own windows.
#pragma once

#include <mutex>
#include <vector>

#include "platform/pm.h"

namespace platform::test {

inline constexpr const char* RECORDING_CLASS = "TEST_RECORDING";

struct Received {
    HWND hwnd;
    ULONG msg;
};

// Every message any recording window received, in order.
inline std::mutex received_lock;
inline std::vector<Received> received;

inline MRESULT EXPENTRY RecordingProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    {
        std::lock_guard guard(received_lock);
        received.push_back({hwnd, msg});
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

inline HWND NewWindow(HWND parent, ULONG id = 0, HWND behind = HWND_TOP, HWND owner = NULLHANDLE) {
    WinRegisterClass(NULLHANDLE, RECORDING_CLASS, RecordingProc, 0, 0);
    return WinCreateWindow(parent, RECORDING_CLASS, "", 0, 0, 0, 0, 0, owner, behind, id, nullptr,
                           nullptr);
}

inline HWND NewMenu(HWND parent = HWND_OBJECT, ULONG id = 0, HWND owner = NULLHANDLE) {
    return WinCreateWindow(parent, WC_MENU, "", 0, 0, 0, 0, 0, owner, HWND_TOP, id, nullptr,
                           nullptr);
}

}  // namespace platform::test
