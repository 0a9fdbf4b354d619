// SPDX-License-Identifier: MIT
// Menu work on an editor frame: every registered item goes into the submenu of the menu bar
// that carries its title (made when there is none), then the frame is updated and subclassed
// so that choosing one of the items runs its macro. Each frame gets each item once: when the
// server window hands it out it gets the items registered since its last fill (all of them,
// the first time), and while it is open it gets each new item as the item is registered. Fills
// run one at a time, on the thread that asked for the frame or registered the item.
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
    HWND menu_bar = NULLHANDLE;
    // The bar's submenus by title folded to lower case, the first of each title; NULLHANDLE
    // for a title whose submenu could not be made in this fill (its items are skipped).
    std::unordered_map<std::string, HWND> submenus;
    std::unordered_set<USHORT> ids_in_use;  // ids of the bar's items
    ULONG nextSubmenuId = 0;                // the next id to try; past LAST_SUBMENU_ID: none left
};

// Reads the bar for a fill. False when there was no memory for what it holds.
bool BeginFill(HWND menu_bar, MenuBarFill& fill);

// The bar's submenu with this title, or a new one put in front of the bar's last item.
// NULLHANDLE when no submenu id is left, or the submenu cannot be made or put in the bar;
// each title is tried once per fill.
HWND FindOrCreateSubmenu(MenuBarFill& fill, std::string_view title);

// Gives the frame's menu bar the items registered since its last fill; nothing for a frame
// without one.
void AddItemsToFrame(HWND frame);

// Gives every frame that the server window handed out, and that is still open, the items
// registered since its last fill. Called after an item was registered.
void AddNewItemsToOpenFrames();

}  // namespace lumarex
