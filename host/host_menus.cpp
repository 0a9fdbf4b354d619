// The host's menu layout as one table, and the menu bar built from it.
#include "host/host_menus.h"

#include <array>

#include "lumarex/host_contract.h"

namespace host {

namespace {

struct ItemRow {
    USHORT id;
    PCSZ text;  // null for a separator
};

struct SubmenuRow {
    USHORT id;
    PCSZ title;
    std::array<ItemRow, 5> items;  // rows with id 0 are unused
};

constexpr std::array<SubmenuRow, 3> MENU_BAR = {{
    {10, "~File", {{{101, "~New"}, {102, "~Open..."}, {103, "~Save"}, {104, nullptr}, {105, "E~xit"}}}},
    {11, "~Edit", {{{201, "~Undo"}, {202, "Cu~t"}, {203, "~Copy"}, {204, "~Paste"}, {0, nullptr}}}},
    {12, "~Help", {{{301, "~About"}, {0, nullptr}, {0, nullptr}, {0, nullptr}, {0, nullptr}}}},
}};

constexpr bool IdsBelowRegistry() {
    for (const SubmenuRow& submenu : MENU_BAR) {
        if (submenu.id >= lumarex::FIRST_ITEM_ID) return false;
        for (const ItemRow& item : submenu.items)
            if (item.id >= lumarex::FIRST_ITEM_ID) return false;
    }
    return true;
}
static_assert(IdsBelowRegistry(), "the host's commands must not take registry ids");

void Insert(HWND menu, USHORT id, USHORT style, HWND submenu, PCSZ text) {
    MENUITEM item{};
    item.iPosition = MIT_END;
    item.afStyle = style;
    item.id = id;
    item.hwndSubMenu = submenu;
    WinSendMsg(menu, MM_INSERTITEM, MPFROMP(&item), MPFROMP(text));
}

}  // namespace

bool BuildEditorMenuBar(HWND frame) {
    const HWND bar = WinCreateWindow(frame, WC_MENU, "", WS_VISIBLE, 0, 0, 0, 0, frame, HWND_TOP,
                                     FID_MENU, nullptr, nullptr);
    if (bar == NULLHANDLE) return false;
    for (const SubmenuRow& row : MENU_BAR) {
        const HWND submenu = WinCreateWindow(HWND_OBJECT, WC_MENU, "", 0, 0, 0, 0, 0, bar, HWND_TOP,
                                             row.id, nullptr, nullptr);
        if (submenu == NULLHANDLE) return false;
        for (const ItemRow& item : row.items) {
            if (item.id == 0) continue;
            if (item.text == nullptr)
                Insert(submenu, item.id, MIS_SEPARATOR, NULLHANDLE, nullptr);
            else
                Insert(submenu, item.id, MIS_TEXT, NULLHANDLE, item.text);
        }
        Insert(bar, row.id, MIS_SUBMENU | MIS_TEXT, submenu, row.title);
    }
    return true;
}

}  // namespace host
