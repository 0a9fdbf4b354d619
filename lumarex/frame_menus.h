// Menu work on an editor frame: every registered item goes into the submenu of the menu bar
// that carries its title (made when there is none), then the frame is updated and subclassed
// so that choosing one of the items runs its macro.
#pragma once

#include "platform/pm.h"

namespace lumarex {

// Ids of the submenus made here: from FIRST_SUBMENU_ID, one per attempt, made or not.
inline constexpr int FIRST_SUBMENU_ID = 2000;
// Menu-bar texts are read back into a buffer of this many characters, NUL included, so a
// title that long or longer never matches an existing submenu.
inline constexpr USHORT TITLE_BUFFER = 100;

void AddItemsToFrame(HWND frame);

// The menu bar's submenu with this title, or a new one put in front of the bar's last item.
// NULLHANDLE when the submenu window cannot be made.
HWND FindOrCreateSubmenu(HWND menuBar, PCSZ title);

// The first submenu item of the bar itself (not of its submenus) whose text equals the
// title; NULLHANDLE when there is none.
HWND FindSubmenu(HWND menuBar, PCSZ title);

}  // namespace lumarex
