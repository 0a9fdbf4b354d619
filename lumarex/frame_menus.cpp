// Menu insertion into editor frames, run by ServerWindowProc on the thread that asked the
// server window for the frame.
//
// Looking a title up and making its submenu happen under submenuLock, so that the same frame
// filled on two threads at once still gets one submenu per title. The lock is recursive as a
// menu bar's procedure may itself lead back here on the same thread.
#include "lumarex/frame_menus.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>

#include "lumarex/frame_commands.h"
#include "lumarex/menu_registry.h"
#include "lumarex/text_compare.h"

namespace lumarex {

namespace {

std::atomic<std::int32_t> nextSubmenuId{FIRST_SUBMENU_ID};
std::recursive_mutex submenuLock;

USHORT LowHalf(std::int32_t id) { return static_cast<USHORT>(static_cast<std::uint32_t>(id) & 0xffff); }

SHORT ItemCount(HWND menu) { return SHORT1FROMMR(WinSendMsg(menu, MM_QUERYITEMCOUNT, nullptr, nullptr)); }

void InsertEntry(HWND submenu, const MenuEntry& entry) {
    MENUITEM item{};
    item.iPosition = MIT_END;
    item.afStyle = MIS_TEXT;
    item.afAttribute = 0;
    item.id = LowHalf(entry.id);
    item.hwndSubMenu = NULLHANDLE;
    item.hItem = 0;
    PCSZ text = entry.itemText;
    if (entry.itemText[0] == '-') {
        item.afStyle = MIS_SEPARATOR;
        text = nullptr;
    }
    WinSendMsg(submenu, MM_INSERTITEM, MPFROMP(&item), MPFROMP(text));
}

}  // namespace

void AddItemsToFrame(HWND frame) {
    const HWND menuBar = WinWindowFromID(frame, FID_MENU);
    if (menuBar == NULLHANDLE) return;
    bool inserted = false;
    for (const MenuEntry* entry = FirstMenuEntry(); entry != nullptr; entry = NextMenuEntry(entry)) {
        if (entry->menuTitle == nullptr || entry->itemText == nullptr) continue;
        const HWND submenu = FindOrCreateSubmenu(menuBar, entry->menuTitle);
        if (submenu == NULLHANDLE) continue;
        InsertEntry(submenu, *entry);
        inserted = true;
    }
    if (!inserted) return;
    WinSendMsg(frame, WM_UPDATEFRAME, MPFROMLONG(FCF_MENU), nullptr);
    SubclassFrame(frame);
}

HWND FindOrCreateSubmenu(HWND menuBar, PCSZ title) {
    std::lock_guard guard(submenuLock);
    if (const HWND found = FindSubmenu(menuBar, title); found != NULLHANDLE) return found;
    const std::int32_t id = nextSubmenuId.fetch_add(1, std::memory_order_relaxed);
    const HWND submenu = WinCreateWindow(HWND_OBJECT, WC_MENU, "", WS_VISIBLE, 0, 0, 0, 0, menuBar,
                                         HWND_TOP, static_cast<ULONG>(id), nullptr, nullptr);
    if (submenu == NULLHANDLE) return NULLHANDLE;
    MENUITEM item{};
    item.iPosition = static_cast<SHORT>(ItemCount(menuBar) - 1);  // before the last; -1 is MIT_END
    item.afStyle = MIS_SUBMENU;
    item.afAttribute = 0;
    item.id = LowHalf(id);
    item.hwndSubMenu = submenu;
    item.hItem = 0;
    WinSendMsg(menuBar, MM_INSERTITEM, MPFROMP(&item), MPFROMP(title));
    return submenu;
}

HWND FindSubmenu(HWND menuBar, PCSZ title) {
    const SHORT count = ItemCount(menuBar);
    for (SHORT position = 0; position < count; ++position) {
        const MRESULT idResult =
            WinSendMsg(menuBar, MM_ITEMIDFROMPOSITION, MPFROMSHORT(position), nullptr);
        if (SHORT1FROMMR(idResult) == MIT_ERROR) continue;
        const USHORT id = static_cast<USHORT>(SHORT1FROMMR(idResult));
        MENUITEM item{};
        if (WinSendMsg(menuBar, MM_QUERYITEM, MPFROM2SHORT(id, FALSE), MPFROMP(&item)) == nullptr)
            continue;
        if (!(item.afStyle & MIS_SUBMENU)) continue;
        char text[TITLE_BUFFER] = {};
        const ULONG length = LONGFROMMR(
            WinSendMsg(menuBar, MM_QUERYITEMTEXT, MPFROM2SHORT(id, TITLE_BUFFER), MPFROMP(text)));
        const std::string_view readBack(text, std::min<ULONG>(length, TITLE_BUFFER - 1));
        if (EqualIgnoringAsciiCase(readBack, title)) return item.hwndSubMenu;
    }
    return NULLHANDLE;
}

}  // namespace lumarex
