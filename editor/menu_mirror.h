// A GTK menu bar that mirrors a frame's platform menu bar, read back through the menu
// messages as it stands: the editor's own submenus and LUMAREX's, in the platform's order,
// with their separators. Choosing an item sends WM_COMMAND with its id to the frame, from
// the menu, through the platform; so LUMAREX's frame procedure takes its items (and starts
// their macros) and passes the editor's own commands on. Titles keep their mnemonics ("~"
// becomes GTK's "_"). Commands of the editor's table get their accelerators.
#pragma once

#include <gtk/gtk.h>

#include <functional>

#include "host/host_menus.h"
#include "platform/pm.h"

namespace editor {

// What the editor asks of its own commands' items: which are check items, and each item once
// it is made (so it can be greyed out, or given a submenu of the editor's).
struct OwnItemHooks {
    bool (*isCheckItem)(USHORT id) = nullptr;
    std::function<void(USHORT id, GtkWidget* item)> made;
};

GtkWidget* MirrorMenuBar(HWND frame, host::MenuTable ownMenus, GtkAccelGroup* accelerators,
                         const OwnItemHooks& hooks = {});

}  // namespace editor
