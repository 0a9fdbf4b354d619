// SPDX-License-Identifier: MIT
// Building a platform menu bar from a host's menu table; the scripted host's table.
#include "host/host_menus.h"

#include <array>

namespace host {

namespace {

// Row 104 has a null text: BuildMenuBar inserts it as a separator and FindMenuCommand never
// returns it, yet its id still has to pass the check of IdsBelowRegistry.
constexpr std::array<MenuItemRow, 5> SCRIPTED_FILE = {{{101, "~New", nullptr},
                                                       {102, "~Open...", nullptr},
                                                       {103, "~Save", nullptr},
                                                       {104, nullptr, nullptr},
                                                       {105, "E~xit", nullptr}}};
constexpr std::array<MenuItemRow, 4> SCRIPTED_EDIT = {{{201, "~Undo", nullptr},
                                                       {202, "Cu~t", nullptr},
                                                       {203, "~Copy", nullptr},
                                                       {204, "~Paste", nullptr}}};
constexpr std::array<MenuItemRow, 1> SCRIPTED_HELP = {{{301, "~About", nullptr}}};

// Each row's items are a span over one of the arrays above, not a copy, so those arrays must live
// as long as this table.
constexpr std::array<SubmenuRow, 3> SCRIPTED_MENU_BAR = {
    {{10, "~File", SCRIPTED_FILE}, {11, "~Edit", SCRIPTED_EDIT}, {12, "~Help", SCRIPTED_HELP}}};
static_assert(IdsBelowRegistry(SCRIPTED_MENU_BAR),
              "the host's commands must not take registry ids");

// MIT_END appends, so the order of calls is the order on screen. The item can live on the stack
// because WinSendMsg returns only after the menu has handled the message.
void Insert(HWND menu, USHORT id, USHORT style, HWND submenu, PCSZ text) {
    MENUITEM item{};
    item.iPosition = MIT_END;
    item.afStyle = style;
    item.id = id;
    item.hwndSubMenu = submenu;
    WinSendMsg(menu, MM_INSERTITEM, MPFROMP(&item), MPFROMP(text));
}

}  // namespace

// Searches the items only, so submenu ids such as 10 give null, as does separator 104, while 105
// gives the Exit row. The pointer goes into the table's own rows.
const MenuItemRow* FindMenuCommand(MenuTable table, USHORT id) {
    for (const SubmenuRow& submenu : table)
        for (const MenuItemRow& item : submenu.items)
            if (item.id == id && item.text != nullptr) return &item;
    return nullptr;
}

bool BuildMenuBar(HWND frame, MenuTable table) {
    const HWND bar = WinCreateWindow(frame, WC_MENU, "", WS_VISIBLE, 0, 0, 0, 0, frame, HWND_TOP,
                                     FID_MENU, nullptr, nullptr);
    if (bar == NULLHANDLE) return false;
    for (const SubmenuRow& row : table) {
        // The submenu is made under HWND_OBJECT, which keeps it off the screen, and is filled
        // before the bar receives it through hwndSubMenu below.
        const HWND submenu = WinCreateWindow(HWND_OBJECT, WC_MENU, "", 0, 0, 0, 0, 0, bar, HWND_TOP,
                                             row.id, nullptr, nullptr);
        if (submenu == NULLHANDLE) return false;
        for (const MenuItemRow& item : row.items) {
            if (item.text == nullptr)
                Insert(submenu, item.id, MIS_SEPARATOR, NULLHANDLE, nullptr);
            else
                Insert(submenu, item.id, MIS_TEXT, NULLHANDLE, item.text);
        }
        Insert(bar, row.id, MIS_SUBMENU | MIS_TEXT, submenu, row.title);
    }
    return true;
}

MenuTable ScriptedHostMenus() { return SCRIPTED_MENU_BAR; }

}  // namespace host
