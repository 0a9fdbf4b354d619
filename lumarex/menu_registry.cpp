// The registry's storage, the id counter and the writers' lock.
#include "lumarex/menu_registry.h"

#include <mutex>
#include <new>

#include "lumarex/heap_text.h"
#include "lumarex/host_contract.h"

namespace lumarex {

namespace {

MenuEntryList menuEntries{};
// The next id to hand out, from FIRST_ITEM_ID when the library is loaded; ids are never
// used twice. Read and changed only under registryWriteLock.
std::int32_t nextItemId = FIRST_ITEM_ID;
std::mutex registryWriteLock;

}  // namespace

int AddMenuEntry(std::string_view menuTitle, std::string_view itemText, std::string_view macro) {
    auto* entry = new (std::nothrow) MenuEntry{};
    if (entry == nullptr) return 0;
    entry->menuTitle = CopyText(menuTitle);
    entry->itemText = CopyText(itemText);
    entry->macro = CopyText(macro);
    entry->next.store(nullptr, std::memory_order_relaxed);

    std::lock_guard guard(registryWriteLock);
    entry->id = nextItemId++;
    entry->prev = menuEntries.tail;
    if (menuEntries.tail != nullptr)
        menuEntries.tail->next.store(entry, std::memory_order_release);
    menuEntries.tail = entry;
    if (menuEntries.head.load(std::memory_order_relaxed) == nullptr)
        menuEntries.head.store(entry, std::memory_order_release);
    return 1;
}

const MenuEntry* FirstMenuEntry() { return menuEntries.head.load(std::memory_order_acquire); }

const MenuEntry* NextMenuEntry(const MenuEntry* entry) {
    return entry->next.load(std::memory_order_acquire);
}

const MenuEntry* FindMenuEntry(std::int32_t id) {
    for (const MenuEntry* entry = FirstMenuEntry(); entry != nullptr; entry = NextMenuEntry(entry))
        if (entry->id == id) return entry;
    return nullptr;
}

}  // namespace lumarex
