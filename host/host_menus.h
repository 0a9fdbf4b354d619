// The host editor's own menu bar, the same in every editor frame: File, Edit and Help, each a
// submenu with a few commands. Its ids stay below the first id LUMAREX hands out.
#pragma once

#include "platform/pm.h"

namespace host {

// Builds the menu bar (child FID_MENU of the frame) with its submenus. False if any window
// could not be made.
bool BuildEditorMenuBar(HWND frame);

}  // namespace host
