// SPDX-License-Identifier: MIT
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
#include <vector>

#include "lumarex/registry.h"
#include "platform/pm.h"

namespace lumarex {

// Looks for the server window (class SERVER_CLASS_NAME, a child of the desktop owned by this
// process; the first in enumeration order) and subclasses it, unless that is done already.
// Returns 1 once the server window is hooked, 0 while there is none to hook (the next call
// looks again). Safe to call from several REXX threads at once: one of them does the hooking.
std::int32_t HookServerWindow();

// The frames that the server window handed out (with a menu bar), each with the last registry
// entry it was given, so that it is given each entry once: when it is handed out, the entries
// registered since its last fill, and, while it is open, each entry as it is registered.
//
// FrameProgress finds or makes a frame's record and gives its last entry (null for none yet);
// false when there was no memory for a record. SetFrameProgress records a fill's last entry.
// Both are called by the menu work only, which runs one fill at a time (frame_menus.h).
// OpenFrames lists the frames with records, forgetting those that are no longer windows. A
// frame that got items is subclassed with SubclassFrame; its record goes when it is destroyed.
bool FrameProgress(HWND frame, const MenuEntry*& last_given);
void SetFrameProgress(HWND frame, const MenuEntry* last_given);
std::vector<HWND> OpenFrames();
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
