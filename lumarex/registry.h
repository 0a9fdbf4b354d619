// SPDX-License-Identifier: MIT
// The registry of menu items that REXX programs add: one MenuEntry per item, in a list that
// only grows at its tail and lives as long as the library stays loaded.
//
// Writers (LUMARExAddMenuItem, on any REXX thread) take the registry's lock, so that two
// programs adding at the same moment get distinct ids and the list's order is the order of
// the ids. Readers (the window procedures) take no lock: every record is complete before the
// release store that links it, and they follow the links with acquire loads, so a reader that
// reaches a record sees all of it. Records are never changed once linked, nor freed.
//
// An item is registered only when it can be shown: an id is left (host_contract.h), and its
// title has fewer than ITEMS_PER_TITLE items, the most one menu can hold. Titles are counted
// as the menus match them, ignoring ASCII case.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace lumarex {

// A menu counts its items in a SHORT.
inline constexpr std::size_t ITEMS_PER_TITLE = 32767;

struct MenuEntry {
    MenuEntry* prev;               // previous record, null for the first; written under the lock
    std::atomic<MenuEntry*> next;  // next record, null for the last
    char* menuTitle;               // submenu of the menu bar the item goes in; never empty
    char* itemText;                // item text, never empty; "-" first makes it a separator
    char* macro;                   // REXX source ("/*" first) or a program file name; never empty
    std::int32_t id;               // menu-item id, one of the ITEM_ID_RANGES
};

// Adds a record with copies of the three texts and the next id, and returns 1. Returns 0 and
// keeps nothing (no id used up) when no memory could be had for the record or a copy, when no
// id is left, or when the title has ITEMS_PER_TITLE items already.
int AddMenuEntry(std::string_view menuTitle, std::string_view itemText, std::string_view macro);

// Lock-free walk, in registration order.
const MenuEntry* FirstMenuEntry();
const MenuEntry* NextMenuEntry(const MenuEntry* entry);
const MenuEntry* FindMenuEntry(std::int32_t id);

// Heap copies of texts, NUL-terminated, as the registry and the macro jobs keep them. A copy
// runs from the text's first character to its first NUL, or to its end when it has none, so a
// REXX argument is never read past its length. Null when no memory could be had; freed with
// FreeText. Plain C heap, so that a failed allocation is a null pointer, not a throw.
char* CopyText(std::string_view text);
void FreeText(char* text);

}  // namespace lumarex
