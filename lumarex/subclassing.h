// Putting one of our procedures on a window without ever leaving a gap in which it could run
// before it knows the procedure it replaced.
//
// The window's current procedure is stored in `saved` first, then the window is subclassed,
// then the procedure that the subclassing actually replaced is stored (the same one, unless
// somebody subclassed the window in between). Our own procedure is never stored as the one
// to pass messages on to, which would send them round in a circle.
#pragma once

#include <atomic>

#include "platform/pm.h"

namespace lumarex {

enum class SubclassResult { SUBCLASSED, ALREADY_OURS, FAILED };

SubclassResult SubclassWindowSavingPrevious(HWND hwnd, PFNWP ours, std::atomic<PFNWP>& saved);

// Passes a message on to the saved procedure, or to WinDefWindowProc when none is saved.
MRESULT PassOn(const std::atomic<PFNWP>& saved, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

}  // namespace lumarex
