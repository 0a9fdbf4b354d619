// SPDX-License-Identifier: MIT
// A GTK menu bar that mirrors a frame's platform menu bar, read back through the menu
// messages: the editor's own submenus and LUMAREX's, in the platform's order, with their
// separators. Choosing an item sends WM_COMMAND with its id to the frame, from the menu,
// through the platform; so LUMAREX's frame procedure takes its items (and starts their macros)
// and passes the editor's own commands on. Titles keep their mnemonics ("~" becomes GTK's
// "_"). Commands of the editor's table get their accelerators.
//
// The editor's own rows are built with the bar; the registry's items (LUMAREX's submenus, and
// items it added to the editor's submenus) when their submenu is first shown, so a window
// opens at the same speed whatever the number of items. SyncMenuBar brings the mirror up to
// date after LUMAREX changed the platform menus (items registered after the window opened).
#pragma once

#include <gtk/gtk.h>

#include <functional>

#include "host/host_menus.h"
#include "platform/pm.h"

namespace editor {

// What the editor asks of its own commands' items: which are check items, and each item once
// it is made (so it can be greyed out, or given a submenu of the editor's).
struct OwnItemHooks {
    bool (*is_check_item)(USHORT id) = nullptr;
    std::function<void(USHORT id, GtkWidget* item)> made;
};

GtkWidget* MirrorMenuBar(HWND frame, host::MenuTable own_menus, GtkAccelGroup* accelerators,
                         const OwnItemHooks& hooks = {});
void SyncMenuBar(GtkWidget* bar);

}  // namespace editor
