// SPDX-License-Identifier: MIT
// The registry's storage, its id sequence and per-title counts, and the writers' lock.
//
// A record is built whole before anything shared changes: the record and its three copies
// are allocated first, then, under the lock, the id and the title's count are checked and
// only then taken, so a call that fails anywhere leaves the registry, the id sequence and the
// counts exactly as they were.
#include "lumarex/registry.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <unordered_map>

#include "lumarex/host_contract.h"

namespace lumarex {

namespace {

// No id left: the sequence has passed the end of the last range.
constexpr std::int32_t NO_ID_LEFT = -1;

struct Registry {
    std::mutex write_lock;
    std::atomic<MenuEntry*> head{nullptr};
    MenuEntry* tail = nullptr;                // under write_lock
    std::int32_t nextItemId = FIRST_ITEM_ID;  // under write_lock; ids are never used twice
    std::unordered_map<std::string, std::size_t> items_per_title;  // folded title; under write_lock
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

std::int32_t IdAfter(std::int32_t id) {
    for (std::size_t i = 0; i < ITEM_ID_RANGES.size(); ++i) {
        if (id < ITEM_ID_RANGES[i].first || id > ITEM_ID_RANGES[i].last) continue;
        if (id < ITEM_ID_RANGES[i].last) return id + 1;
        return i + 1 < ITEM_ID_RANGES.size() ? ITEM_ID_RANGES[i + 1].first : NO_ID_LEFT;
    }
    return NO_ID_LEFT;
}

std::string FoldedTitle(const char* title) {
    std::string folded(title);
    for (char& c : folded) c = FoldAsciiCase(c);
    return folded;
}

void FreeEntry(MenuEntry* entry) {
    FreeText(entry->menuTitle);
    FreeText(entry->itemText);
    FreeText(entry->macro);
    delete entry;
}

// Takes an id and a place in the title's count for the entry, or nothing; under the lock.
bool TakeIdAndTitleSlot(Registry& registry, MenuEntry& entry) {
    if (registry.nextItemId == NO_ID_LEFT) return false;
    try {
        std::size_t& count = registry.items_per_title[FoldedTitle(entry.menuTitle)];
        if (count >= ITEMS_PER_TITLE) return false;
        ++count;
    } catch (...) {
        return false;  // no memory for the count: nothing was taken
    }
    entry.id = registry.nextItemId;
    registry.nextItemId = IdAfter(registry.nextItemId);
    return true;
}

}  // namespace

int AddMenuEntry(std::string_view menuTitle, std::string_view itemText, std::string_view macro) {
    auto* entry = new (std::nothrow) MenuEntry{};
    if (entry == nullptr) return 0;
    entry->menuTitle = CopyText(menuTitle);
    entry->itemText = CopyText(itemText);
    entry->macro = CopyText(macro);
    entry->next.store(nullptr, std::memory_order_relaxed);
    if (entry->menuTitle == nullptr || entry->itemText == nullptr || entry->macro == nullptr) {
        FreeEntry(entry);
        return 0;
    }

    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.write_lock);
    if (!TakeIdAndTitleSlot(registry, *entry)) {
        FreeEntry(entry);
        return 0;
    }
    entry->prev = registry.tail;
    if (registry.tail != nullptr) registry.tail->next.store(entry, std::memory_order_release);
    registry.tail = entry;
    if (registry.head.load(std::memory_order_relaxed) == nullptr)
        registry.head.store(entry, std::memory_order_release);
    return 1;
}

const MenuEntry* FirstMenuEntry() { return TheRegistry().head.load(std::memory_order_acquire); }

const MenuEntry* NextMenuEntry(const MenuEntry* entry) {
    return entry->next.load(std::memory_order_acquire);
}

const MenuEntry* FindMenuEntry(std::int32_t id) {
    for (const MenuEntry* entry = FirstMenuEntry(); entry != nullptr; entry = NextMenuEntry(entry))
        if (entry->id == id) return entry;
    return nullptr;
}

char* CopyText(std::string_view text) {
    const std::size_t length = text.substr(0, text.find('\0')).size();
    auto* copy = static_cast<char*>(std::malloc(length + 1));
    if (copy == nullptr) return nullptr;
    if (length > 0) std::memcpy(copy, text.data(), length);
    copy[length] = '\0';
    return copy;
}

void FreeText(char* text) { std::free(text); }

}  // namespace lumarex
