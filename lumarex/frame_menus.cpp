// SPDX-License-Identifier: MIT
// Menu insertion into editor frames, run by ServerWindowProc on the thread that asked the
// server window for the frame.
//
// Fills run under one lock, so two threads handed the same frame at once, or registering items
// while it is handed out, never both give it an entry: each fill starts after the frame's last
// entry (hooks.h) and records where it stopped. The lock is held while the menus are sent
// their messages (the platform's menu class runs nothing of ours), not while the frame is
// updated or subclassed. A menu bar's own item texts are read whole: their length is asked
// first.
#include "lumarex/frame_menus.h"

#include <algorithm>
#include <mutex>

#include "lumarex/hooks.h"
#include "lumarex/host_contract.h"
#include "lumarex/registry.h"

namespace lumarex {

namespace {

std::mutex& FillLock() {
    static std::mutex lock;
    return lock;
}

// The longest text MM_QUERYITEMTEXT can hand back, its buffer size being 16 bits with the NUL.
constexpr std::size_t LONGEST_READABLE_TEXT = 0xfffe;

std::string Folded(std::string_view text) {
    std::string folded(text);
    for (char& c : folded) c = FoldAsciiCase(c);
    return folded;
}

SHORT ItemCount(HWND menu) {
    return SHORT1FROMMR(WinSendMsg(menu, MM_QUERYITEMCOUNT, nullptr, nullptr));
}

bool Accepted(MRESULT insert_result) { return SHORT1FROMMR(insert_result) >= 0; }

std::string ItemText(HWND menu, USHORT id) {
    const ULONG length =
        LONGFROMMR(WinSendMsg(menu, MM_QUERYITEMTEXT, MPFROM2SHORT(id, 0), nullptr));
    std::string text(std::min<std::size_t>(length, LONGEST_READABLE_TEXT) + 1, '\0');
    const ULONG copied = LONGFROMMR(WinSendMsg(menu, MM_QUERYITEMTEXT,
                                               MPFROM2SHORT(id, static_cast<USHORT>(text.size())),
                                               MPFROMP(text.data())));
    text.resize(std::min<std::size_t>(copied, text.size() - 1));
    return text;
}

bool InsertEntry(HWND submenu, const MenuEntry& entry) {
    MENUITEM item{};
    item.iPosition = MIT_END;
    item.afStyle = MIS_TEXT;
    item.afAttribute = 0;
    item.id = static_cast<USHORT>(entry.id);
    item.hwndSubMenu = NULLHANDLE;
    item.hItem = 0;
    PCSZ text = entry.itemText;
    if (entry.itemText[0] == '-') {
        item.afStyle = MIS_SEPARATOR;
        text = nullptr;
    }
    return Accepted(WinSendMsg(submenu, MM_INSERTITEM, MPFROMP(&item), MPFROMP(text)));
}

// The next submenu id the bar does not use; 0 when none is left. Each call takes one.
USHORT TakeSubmenuId(MenuBarFill& fill) {
    while (fill.nextSubmenuId <= LAST_SUBMENU_ID) {
        const auto id = static_cast<USHORT>(fill.nextSubmenuId++);
        if (fill.ids_in_use.count(id) == 0) return id;
    }
    return 0;
}

HWND CreateSubmenu(MenuBarFill& fill, std::string_view title) {
    const USHORT id = TakeSubmenuId(fill);
    if (id == 0) return NULLHANDLE;
    const HWND submenu = WinCreateWindow(HWND_OBJECT, WC_MENU, "", WS_VISIBLE, 0, 0, 0, 0,
                                         fill.menu_bar, HWND_TOP, id, nullptr, nullptr);
    if (submenu == NULLHANDLE) return NULLHANDLE;
    MENUITEM item{};
    item.iPosition =
        static_cast<SHORT>(ItemCount(fill.menu_bar) - 1);  // before the last; -1 is MIT_END
    item.afStyle = MIS_SUBMENU;
    item.afAttribute = 0;
    item.id = id;
    item.hwndSubMenu = submenu;
    item.hItem = 0;
    const std::string text(title);  // the menu takes a NUL-terminated text
    if (!Accepted(
            WinSendMsg(fill.menu_bar, MM_INSERTITEM, MPFROMP(&item), MPFROMP(text.c_str())))) {
        WinDestroyWindow(submenu);  // the bar is full: a submenu nobody can reach is no use
        return NULLHANDLE;
    }
    fill.ids_in_use.insert(id);
    return submenu;
}

}  // namespace

bool BeginFill(HWND menu_bar, MenuBarFill& fill) {
    fill = MenuBarFill{};
    fill.menu_bar = menu_bar;
    fill.nextSubmenuId = FIRST_SUBMENU_ID;
    try {
        const SHORT count = ItemCount(menu_bar);
        for (SHORT position = 0; position < count; ++position) {
            const MRESULT id_result =
                WinSendMsg(menu_bar, MM_ITEMIDFROMPOSITION, MPFROMSHORT(position), nullptr);
            if (SHORT1FROMMR(id_result) == MIT_ERROR) continue;
            const auto id = static_cast<USHORT>(SHORT1FROMMR(id_result));
            fill.ids_in_use.insert(id);
            MENUITEM item{};
            if (WinSendMsg(menu_bar, MM_QUERYITEM, MPFROM2SHORT(id, FALSE), MPFROMP(&item)) ==
                nullptr)
                continue;
            if (!(item.afStyle & MIS_SUBMENU)) continue;
            fill.submenus.try_emplace(Folded(ItemText(menu_bar, id)), item.hwndSubMenu);
        }
        return true;
    } catch (...) {
        return false;
    }
}

HWND FindOrCreateSubmenu(MenuBarFill& fill, std::string_view title) {
    std::string key = Folded(title);
    if (auto found = fill.submenus.find(key); found != fill.submenus.end()) return found->second;
    const HWND submenu = CreateSubmenu(fill, title);
    fill.submenus.emplace(std::move(key), submenu);
    return submenu;
}

void AddItemsToFrame(HWND frame) {
    const HWND menu_bar = WinWindowFromID(frame, FID_MENU);
    if (menu_bar == NULLHANDLE) return;
    bool inserted = false;
    {
        std::lock_guard fill(FillLock());
        const MenuEntry* last = nullptr;
        if (!FrameProgress(frame, last)) return;
        const MenuEntry* first = last != nullptr ? NextMenuEntry(last) : FirstMenuEntry();
        if (first == nullptr) return;  // nothing new: the bar is not even read
        try {
            MenuBarFill bar;
            if (BeginFill(menu_bar, bar)) {
                for (const MenuEntry* entry = first; entry != nullptr;
                     entry = NextMenuEntry(entry)) {
                    const HWND submenu = FindOrCreateSubmenu(bar, entry->menuTitle);
                    if (submenu != NULLHANDLE && InsertEntry(submenu, *entry)) inserted = true;
                    last = entry;
                }
            }
        } catch (...) {
            // No memory part way: the items inserted so far stay, and count.
        }
        SetFrameProgress(frame, last);
    }
    if (!inserted) return;
    WinSendMsg(frame, WM_UPDATEFRAME, MPFROMLONG(FCF_MENU), nullptr);
    SubclassFrame(frame);
}

void AddNewItemsToOpenFrames() {
    for (HWND frame : OpenFrames()) AddItemsToFrame(frame);
}

}  // namespace lumarex
