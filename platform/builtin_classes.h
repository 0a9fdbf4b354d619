// SPDX-License-Identifier: MIT
// The window system's own classes: frames and menus. Their procedures are registered under
// the numbered names of WC_FRAME and WC_MENU when the tables are first built.
#pragma once

#include "platform/pm.h"

namespace platform {

// WM_UPDATEFRAME: TRUE when every frame control asked for (of those known: the menu bar) is
// there. Everything else goes to WinDefWindowProc.
MRESULT EXPENTRY FrameClassProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Keeps its items (MENUITEM and text) from WM_CREATE to WM_DESTROY, when it also destroys the
// submenu windows its items show, and answers the MM_* messages of pm.h.
MRESULT EXPENTRY MenuClassProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

}  // namespace platform
