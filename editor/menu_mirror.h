// A GTK menu bar that mirrors a frame's platform menu bar, read back through the menu
// messages as it stands: the editor's own submenus and LUMAREX's, in the platform's order,
// with their separators. Choosing an item sends WM_COMMAND with its id to the frame, from
// the menu, through the platform; so LUMAREX's frame procedure takes its items (and starts
// their macros) and passes the editor's own commands on. Titles keep their mnemonics ("~"
// becomes GTK's "_"). Commands of the editor's table get their accelerators.
#pragma once

#include <gtk/gtk.h>

#include "host/host_menus.h"
#include "platform/pm.h"

namespace editor {

GtkWidget* MirrorMenuBar(HWND frame, host::MenuTable ownMenus, GtkAccelGroup* accelerators);

}  // namespace editor
