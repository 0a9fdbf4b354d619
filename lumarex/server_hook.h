// The hook into the host editor: its server window (class SERVER_CLASS_NAME, a child of the
// desktop owned by this process) is subclassed once, so that every frame it hands out through
// OPEN_FRAME_MESSAGE gets the registered menu items.
#pragma once

#include <cstdint>

#include "platform/pm.h"

namespace lumarex {

// Looks for the server window and subclasses it, unless that is done already. Returns 1 once
// the server window is hooked, 0 while there is none to hook (the next call looks again).
// Safe to call from several REXX threads at once: one of them does the hooking.
std::int32_t HookServerWindow();

}  // namespace lumarex

// The server window's procedure once hooked.
extern "C" MRESULT EXPENTRY ServerWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) noexcept;
