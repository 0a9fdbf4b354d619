// Menu work on an editor frame: every registered item goes into the submenu of the menu bar
// that carries its title (made when there is none), then the frame is updated and subclassed
// so that choosing one of the items runs its macro. A frame is filled once, however often the
// server window hands it out.
//
// A fill reads the menu bar once, when it begins: the submenus it has, by title, and the ids
// its items use. From then on the fill keeps its own record of the bar's submenus up to date
// as it makes new ones, so each title is looked up once per fill whatever the number of items
// and titles, and a fill takes time linear in the items. New submenus take the lowest ids from
// FIRST_SUBMENU_ID to LAST_SUBMENU_ID that the bar does not use, so ids never repeat within a
// menu bar.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "platform/pm.h"

namespace lumarex {

// One fill of one menu bar.
struct MenuBarFill {
    HWND menuBar = NULLHANDLE;
    // The bar's submenus by title folded to lower case, the first of each title; NULLHANDLE
    // for a title whose submenu could not be made in this fill (its items are skipped).
    std::unordered_map<std::string, HWND> submenus;
    std::unordered_set<USHORT> idsInUse;  // ids of the bar's items
    ULONG nextSubmenuId = 0;              // the next id to try; past LAST_SUBMENU_ID: none left
};

// Reads the bar for a fill. False when there was no memory for what it holds.
bool BeginFill(HWND menuBar, MenuBarFill& fill);

// The bar's submenu with this title, or a new one put in front of the bar's last item.
// NULLHANDLE when no submenu id is left, or the submenu cannot be made or put in the bar;
// each title is tried once per fill.
HWND FindOrCreateSubmenu(MenuBarFill& fill, std::string_view title);

// Fills the frame's menu bar, unless the frame has none or was filled already.
void AddItemsToFrame(HWND frame);

}  // namespace lumarex
