// The registry of menu items that REXX programs add: one MenuEntry per item, in a list that
// only grows at its tail and lives as long as the library stays loaded.
//
// Writers (LUMARExAddMenuItem, on any REXX thread) take the registry's lock, so that two
// programs adding at the same moment get distinct ids and the list's order is the order of
// the ids. Readers (the window procedures) take no lock: every record is complete before the
// release store that links it, and they follow the links with acquire loads, so a reader that
// reaches a record sees all of it. Records are never changed once linked, nor freed.
#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

namespace lumarex {

struct MenuEntry {
    MenuEntry* prev;                // previous record, null for the first; written under the lock
    std::atomic<MenuEntry*> next;   // next record, null for the last
    char* menuTitle;                // submenu of the menu bar the item goes in
    char* itemText;                 // item text; "-" first makes it a separator
    char* macro;                    // REXX source ("/*" first) or a program file name
    std::int32_t id;                // menu-item id; the low 16 bits reach the menu
};

// Head and tail of the registry; both null while it is empty.
struct MenuEntryList {
    std::atomic<MenuEntry*> head;
    MenuEntry* tail;  // only used under the lock
};

// Adds a record with copies of the three texts (a copy that fails leaves its field null) and
// the next id. Returns 1, or 0 when no record could be allocated; then no id is used up.
int AddMenuEntry(std::string_view menuTitle, std::string_view itemText, std::string_view macro);

// Lock-free walk, in registration order.
const MenuEntry* FirstMenuEntry();
const MenuEntry* NextMenuEntry(const MenuEntry* entry);
const MenuEntry* FindMenuEntry(std::int32_t id);

}  // namespace lumarex
