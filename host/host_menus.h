// SPDX-License-Identifier: MIT
// A host menu bar as a table, and the platform menu bar built from it. Each front end has its
// own table (the scripted host's is here, the windowed editor's beside its windows); the rows
// carry what a front end needs to show the commands besides the platform's menu, such as a
// keyboard accelerator. Command ids stay below the first id LUMAREX hands out.
#pragma once

#include <span>

#include "lumarex/host_contract.h"
#include "platform/pm.h"

namespace host {

struct MenuItemRow {
    USHORT id;
    PCSZ text;         // null for a separator
    PCSZ accelerator;  // in GTK's accelerator notation ("<Control>s"), or null for none
};

struct SubmenuRow {
    USHORT id;  // the submenu window's id
    PCSZ title;
    std::span<const MenuItemRow> items;
};

using MenuTable = std::span<const SubmenuRow>;

// True when no submenu or command of the table takes an id that LUMAREX may hand out.
constexpr bool IdsBelowRegistry(MenuTable table) {
    for (const SubmenuRow& submenu : table) {
        if (submenu.id >= lumarex::FIRST_ITEM_ID) return false;
        for (const MenuItemRow& item : submenu.items)
            if (item.id >= lumarex::FIRST_ITEM_ID) return false;
    }
    return true;
}

// The row of command `id`, or null.
const MenuItemRow* FindMenuCommand(MenuTable table, USHORT id);

// Builds the menu bar (child FID_MENU of the frame) with its submenus, in table order. False
// if any window could not be made.
bool BuildMenuBar(HWND frame, MenuTable table);

// The scripted host's menu bar: File, Edit and Help, each a submenu with a few commands.
MenuTable ScriptedHostMenus();

}  // namespace host
