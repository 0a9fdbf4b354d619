// The hooks into the host editor's windows: its server window, subclassed once, so that every
// frame it hands out through OPEN_FRAME_MESSAGE gets the registered menu items; and each
// frame that received items, subclassed so that choosing one of them runs its macro.
//
// Our procedure is never put on a window before the procedure it replaces has been saved, so
// no message ever reaches it without a procedure to pass on to; and our own procedure is never
// saved as the one to pass on to, which would send messages round in a circle. Each frame
// keeps the procedure it had (frames of different kinds have different ones) until it is
// destroyed, which is also when LUMAREX forgets it.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/pm.h"

namespace lumarex {

// Looks for the server window (class SERVER_CLASS_NAME, a child of the desktop owned by this
// process; the first in enumeration order) and subclasses it, unless that is done already.
// Returns 1 once the server window is hooked, 0 while there is none to hook (the next call
// looks again). Safe to call from several REXX threads at once: one of them does the hooking.
std::int32_t HookServerWindow();

// True for a frame that got LUMAREX's items (and so runs FrameWindowProc); a frame is filled
// once. ClaimFrame marks a frame as being filled and answers false when it is claimed already;
// a claim that inserted nothing is given back with ReleaseFrame, a fill that inserted items
// ends with SubclassFrame.
bool ClaimFrame(HWND frame);
void ReleaseFrame(HWND frame);
void SubclassFrame(HWND frame);

enum class SubclassResult { SUBCLASSED, ALREADY_OURS, FAILED };

// Stores the window's procedure in `saved`, subclasses it with `ours`, then stores the
// procedure the subclassing replaced (the same one, unless somebody subclassed in between).
SubclassResult SubclassWindowSavingPrevious(HWND hwnd, PFNWP ours, std::atomic<PFNWP>& saved);

// Passes a message on to the saved procedure, or to WinDefWindowProc when none is saved.
MRESULT PassOn(const std::atomic<PFNWP>& saved, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

}  // namespace lumarex

// The server window's procedure once hooked: every message goes to the procedure it had; a
// frame handle that OPEN_FRAME_MESSAGE answers gets the items.
extern "C" MRESULT EXPENTRY ServerWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) noexcept;

// The procedure of frames that got items: WM_COMMAND with the id of a registry entry starts
// that entry's macro and answers 0; HALT_MACROS_MESSAGE halts the frame's running macros and
// answers how many; every other message, and every other command id, goes to the frame's own
// previous procedure.
extern "C" MRESULT EXPENTRY FrameWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) noexcept;
