// SPDX-License-Identifier: MIT
// The frame class (WC_FRAME). A frame's controls are its children by well-known id; the only
// one this window system knows is the menu bar, FID_MENU. With nothing to lay out on a screen,
// WM_UPDATEFRAME just confirms that the controls it names are there.
#include "platform/builtin_classes.h"

namespace platform {

MRESULT EXPENTRY FrameClassProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_UPDATEFRAME) {
        const bool wants_menu = (LONGFROMMP(mp1) & FCF_MENU) != 0;
        const bool has_menu = WinWindowFromID(hwnd, FID_MENU) != NULLHANDLE;
        return MRFROMLONG(!wants_menu || has_menu ? TRUE : FALSE);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace platform
