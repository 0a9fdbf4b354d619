// SPDX-License-Identifier: MIT
// Window procedures: reading and replacing a window's procedure, sending it a message, and
// the default procedure.
//
// WinSendMsg copies the procedure out under the lock and calls it after letting the lock go,
// so a procedure may send messages, create or destroy windows, or subclass, from any thread.
// A window subclassed while a message to it is under way gets the new procedure from its next
// message on.
#include "platform/window_table.h"

using platform::FindWindow;
using platform::LockTables;
using platform::Tables;
using platform::WindowRecord;

extern "C" {

PVOID APIENTRY WinQueryWindowPtr(HWND hwnd, LONG index) {
    if (index != QWP_PFNWP) return nullptr;
    auto lock = LockTables();
    const WindowRecord* window = FindWindow(Tables(), hwnd);
    return window != nullptr ? reinterpret_cast<PVOID>(window->proc) : nullptr;
}

PFNWP APIENTRY WinSubclassWindow(HWND hwnd, PFNWP proc) {
    if (proc == nullptr) return nullptr;
    auto lock = LockTables();
    WindowRecord* window = FindWindow(Tables(), hwnd);
    if (window == nullptr) return nullptr;
    PFNWP previous = window->proc;
    window->proc = proc;
    return previous;
}

MRESULT APIENTRY WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    PFNWP proc = nullptr;
    {
        auto lock = LockTables();
        const WindowRecord* window = FindWindow(Tables(), hwnd);
        if (window == nullptr) return nullptr;
        proc = window->proc;
    }
    return proc(hwnd, msg, mp1, mp2);
}

MRESULT APIENTRY WinDefWindowProc(HWND, ULONG, MPARAM, MPARAM) { return nullptr; }

}  // extern "C"
