// SPDX-License-Identifier: MIT
// The menu class (WC_MENU): a menu window keeps its items, each a MENUITEM and a text, in a
// table of its own, from WM_CREATE until WM_DESTROY, and answers the MM_* messages on them.
//
// The table has its own lock, never held together with the window tables' lock nor while a
// message is sent: asking a submenu (MM_QUERYITEM with submenus included, MM_QUERYITEMTEXT)
// copies the submenu handles out first. Menus that show one another in a loop are cut off at
// SUBMENU_DEPTH_LIMIT levels instead of being followed for ever.
//
// Counts and positions travel as SHORT, so a menu holds at most SHORT_MAX items. An item id
// of 0xffff cannot be told from MIT_ERROR in the answer of MM_ITEMIDFROMPOSITION, so callers
// give no item that id.
#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/builtin_classes.h"

namespace platform {

namespace {

constexpr int SUBMENU_DEPTH_LIMIT = 32;
constexpr std::size_t SHORT_MAX = std::numeric_limits<SHORT>::max();

struct MenuItemRecord {
    MENUITEM item{};
    std::string text;
};

struct MenuTable {
    std::mutex lock;
    std::unordered_map<HWND, std::vector<MenuItemRecord>> menus;
};

MenuTable& Menus() {
    static MenuTable table;
    return table;
}

thread_local int submenu_depth = 0;

// Holds one level of a walk into submenus; refuses past the limit.
struct SubmenuLevel {
    bool allowed;
    SubmenuLevel() : allowed(submenu_depth < SUBMENU_DEPTH_LIMIT) { ++submenu_depth; }
    ~SubmenuLevel() { --submenu_depth; }
    SubmenuLevel(const SubmenuLevel&) = delete;
    SubmenuLevel& operator=(const SubmenuLevel&) = delete;
};

const MenuItemRecord* FindItem(const std::vector<MenuItemRecord>& items, USHORT id,
                               std::size_t& position) {
    for (position = 0; position < items.size(); ++position)
        if (items[position].item.id == id) return &items[position];
    return nullptr;
}

std::vector<HWND> SubmenusOf(const std::vector<MenuItemRecord>& items) {
    std::vector<HWND> submenus;
    for (const MenuItemRecord& record : items)
        if ((record.item.afStyle & MIS_SUBMENU) && record.item.hwndSubMenu != NULLHANDLE)
            submenus.push_back(record.item.hwndSubMenu);
    return submenus;
}

LONG CopyText(const std::string& text, USHORT buffer_size, PCHAR buffer) {
    if (buffer == nullptr || buffer_size == 0) return static_cast<LONG>(text.size());
    const std::size_t copied = std::min<std::size_t>(text.size(), buffer_size - 1u);
    std::memcpy(buffer, text.data(), copied);
    buffer[copied] = '\0';
    return static_cast<LONG>(copied);
}

MRESULT Create(HWND hwnd) {
    try {
        std::lock_guard guard(Menus().lock);
        Menus().menus[hwnd];
        return MRFROMLONG(FALSE);
    } catch (...) {
        return MRFROMLONG(TRUE);  // refuse the window
    }
}

MRESULT Destroy(HWND hwnd) {
    std::vector<HWND> submenus;
    {
        std::lock_guard guard(Menus().lock);
        auto found = Menus().menus.find(hwnd);
        if (found == Menus().menus.end()) return nullptr;
        submenus = SubmenusOf(found->second);
        Menus().menus.erase(found);
    }
    for (HWND submenu : submenus) WinDestroyWindow(submenu);
    return nullptr;
}

MRESULT InsertItem(HWND hwnd, const MENUITEM* item, PCSZ text) {
    if (item == nullptr) return MRFROMSHORT(MIT_ERROR);
    try {
        std::lock_guard guard(Menus().lock);
        auto found = Menus().menus.find(hwnd);
        if (found == Menus().menus.end()) return MRFROMSHORT(MIT_ERROR);
        std::vector<MenuItemRecord>& items = found->second;
        if (items.size() >= SHORT_MAX) return MRFROMSHORT(MIT_ERROR);
        MenuItemRecord record;
        record.item = *item;
        if (text != nullptr && !(item->afStyle & MIS_SEPARATOR)) record.text = text;
        std::size_t position = items.size();
        if (item->iPosition >= 0 && static_cast<std::size_t>(item->iPosition) < items.size())
            position = static_cast<std::size_t>(item->iPosition);
        record.item.iPosition = static_cast<SHORT>(position);
        items.insert(items.begin() + static_cast<std::ptrdiff_t>(position), std::move(record));
        return MRFROMSHORT(static_cast<SHORT>(position));
    } catch (...) {
        return MRFROMSHORT(MIT_MEMERROR);
    }
}

MRESULT QueryItem(HWND hwnd, MPARAM mp1, MENUITEM* out) {
    const USHORT id = SHORT1FROMMP(mp1);
    const bool include_submenus = SHORT2FROMMP(mp1) != 0;
    if (out == nullptr) return MRFROMLONG(FALSE);
    std::vector<HWND> submenus;
    try {
        std::lock_guard guard(Menus().lock);
        auto found = Menus().menus.find(hwnd);
        if (found == Menus().menus.end()) return MRFROMLONG(FALSE);
        std::size_t position = 0;
        if (const MenuItemRecord* record = FindItem(found->second, id, position)) {
            *out = record->item;
            out->iPosition = static_cast<SHORT>(position);
            return MRFROMLONG(TRUE);
        }
        if (include_submenus) submenus = SubmenusOf(found->second);
    } catch (...) {
        return MRFROMLONG(FALSE);
    }
    SubmenuLevel level;
    if (!level.allowed) return MRFROMLONG(FALSE);
    for (HWND submenu : submenus)
        if (WinSendMsg(submenu, MM_QUERYITEM, mp1, MPFROMP(out)) != nullptr)
            return MRFROMLONG(TRUE);
    return MRFROMLONG(FALSE);
}

MRESULT QueryItemText(HWND hwnd, MPARAM mp1, PCHAR buffer) {
    const USHORT id = SHORT1FROMMP(mp1);
    const USHORT buffer_size = SHORT2FROMMP(mp1);
    if (buffer != nullptr && buffer_size > 0) buffer[0] = '\0';
    std::vector<HWND> submenus;
    try {
        std::lock_guard guard(Menus().lock);
        auto found = Menus().menus.find(hwnd);
        if (found == Menus().menus.end()) return MRFROMLONG(0);
        std::size_t position = 0;
        if (const MenuItemRecord* record = FindItem(found->second, id, position))
            return MRFROMLONG(static_cast<ULONG>(CopyText(record->text, buffer_size, buffer)));
        submenus = SubmenusOf(found->second);
    } catch (...) {
        return MRFROMLONG(0);
    }
    // Not one of this menu's own items: the first submenu that has it answers.
    SubmenuLevel level;
    if (!level.allowed) return MRFROMLONG(0);
    for (HWND submenu : submenus) {
        MENUITEM probe{};
        if (WinSendMsg(submenu, MM_QUERYITEM, MPFROM2SHORT(id, TRUE), MPFROMP(&probe)) != nullptr)
            return WinSendMsg(submenu, MM_QUERYITEMTEXT, mp1, MPFROMP(buffer));
    }
    return MRFROMLONG(0);
}

MRESULT QueryItemCount(HWND hwnd) {
    std::lock_guard guard(Menus().lock);
    auto found = Menus().menus.find(hwnd);
    if (found == Menus().menus.end()) return MRFROMSHORT(0);
    return MRFROMSHORT(static_cast<SHORT>(found->second.size()));
}

MRESULT ItemIdFromPosition(HWND hwnd, SHORT position) {
    std::lock_guard guard(Menus().lock);
    auto found = Menus().menus.find(hwnd);
    if (found == Menus().menus.end() || position < 0 ||
        static_cast<std::size_t>(position) >= found->second.size())
        return MRFROMSHORT(MIT_ERROR);
    return MRFROMLONG(found->second[static_cast<std::size_t>(position)].item.id);
}

}  // namespace

MRESULT EXPENTRY MenuClassProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_CREATE: return Create(hwnd);
        case WM_DESTROY: return Destroy(hwnd);
        case MM_INSERTITEM:
            return InsertItem(hwnd, static_cast<const MENUITEM*>(PVOIDFROMMP(mp1)),
                              static_cast<PCSZ>(PVOIDFROMMP(mp2)));
        case MM_QUERYITEM: return QueryItem(hwnd, mp1, static_cast<MENUITEM*>(PVOIDFROMMP(mp2)));
        case MM_QUERYITEMCOUNT: return QueryItemCount(hwnd);
        case MM_QUERYITEMTEXT:
            return QueryItemText(hwnd, mp1, static_cast<PCHAR>(PVOIDFROMMP(mp2)));
        case MM_ITEMIDFROMPOSITION:
            return ItemIdFromPosition(hwnd, static_cast<SHORT>(SHORT1FROMMP(mp1)));
        default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

}  // namespace platform
