// SPDX-License-Identifier: MIT
// The menu-item registry: text copies, ids in registration order, and writers on several
// threads with readers walking the list at the same time, taking no lock.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "lumarex/registry.h"

namespace {

using lumarex::AddMenuEntry;
using lumarex::FirstMenuEntry;
using lumarex::MenuEntry;
using lumarex::NextMenuEntry;

const MenuEntry* LastEntry() {
    const MenuEntry* last = nullptr;
    for (const MenuEntry* e = FirstMenuEntry(); e != nullptr; e = NextMenuEntry(e)) last = e;
    return last;
}

// The id after `id` in the order items get them: 1500 to 1999, 10000 to 32767, 33024 to 65534.
int IdAfter(int id) {
    if (id == 1999) return 10000;
    if (id == 32767) return 33024;
    return id + 1;
}

TEST(AddMenuEntry, CopiesEachTextUpToItsFirstNulAndNoFurther) {
    const char unterminated[] = {'T', 'o', 'o', 'l', 's', 'X', 'X'};
    ASSERT_EQ(AddMenuEntry(std::string_view(unterminated, 5), std::string_view("Run\0hidden", 10),
                           std::string_view("/* */\0say 'not this'", 20)),
              1);
    const MenuEntry* entry = LastEntry();
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->menuTitle, "Tools");
    EXPECT_STREQ(entry->itemText, "Run");
    EXPECT_STREQ(entry->macro, "/* */");
}

TEST(AddMenuEntry, LinksRecordsInRegistrationOrderWithConsecutiveIds) {
    const MenuEntry* before = LastEntry();
    for (const char* text : {"one", "two", "three"}) ASSERT_EQ(AddMenuEntry("T", text, "m"), 1);
    const MenuEntry* first = before ? NextMenuEntry(before) : FirstMenuEntry();
    ASSERT_NE(first, nullptr);
    const MenuEntry* second = NextMenuEntry(first);
    ASSERT_NE(second, nullptr);
    const MenuEntry* third = NextMenuEntry(second);
    ASSERT_NE(third, nullptr);
    EXPECT_STREQ(first->itemText, "one");
    EXPECT_STREQ(third->itemText, "three");
    EXPECT_EQ(second->id, IdAfter(first->id));
    EXPECT_EQ(third->id, IdAfter(second->id));
    EXPECT_EQ(first->prev, before);
    EXPECT_EQ(third->prev, second);
    EXPECT_EQ(NextMenuEntry(third), nullptr);
    EXPECT_EQ(lumarex::FindMenuEntry(second->id), second);
    if (before == nullptr) {
        EXPECT_EQ(first->id, 1500);
    }
}

// Every record a reader reaches is whole, and ids follow their order along the list.
void WalkAndCheck(std::atomic<bool>& writing, std::atomic<int>& faults) {
    do {
        const MenuEntry* previous = nullptr;
        for (const MenuEntry* e = FirstMenuEntry(); e != nullptr; e = NextMenuEntry(e)) {
            if (e->menuTitle == nullptr || e->itemText == nullptr || e->macro == nullptr) ++faults;
            if (previous != nullptr && (e->id != IdAfter(previous->id) || e->prev != previous))
                ++faults;
            previous = e;
        }
    } while (writing.load());
}

TEST(AddMenuEntry, WritersOnManyThreadsGetDistinctIdsInListOrderWhileReadersWalk) {
    constexpr int WRITERS = 8;
    constexpr int PER_WRITER = 300;
    const MenuEntry* before = LastEntry();
    const int first_id = before ? IdAfter(before->id) : 1500;
    std::atomic<bool> writing{true};
    std::atomic<int> faults{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 2; ++r)
        readers.emplace_back(WalkAndCheck, std::ref(writing), std::ref(faults));
    std::vector<std::thread> writers;
    for (int w = 0; w < WRITERS; ++w) {
        writers.emplace_back([w] {
            const std::string title = "W" + std::to_string(w);
            for (int i = 0; i < PER_WRITER; ++i) AddMenuEntry(title, std::to_string(i), "m");
        });
    }
    for (auto& t : writers) t.join();
    writing.store(false);
    for (auto& t : readers) t.join();
    EXPECT_EQ(faults.load(), 0);

    // Each writer's items keep its own order; all of them are there, once.
    std::vector<int> next_index(WRITERS, 0);
    int count = 0;
    int expected_id = first_id;
    for (const MenuEntry* e = before ? NextMenuEntry(before) : FirstMenuEntry(); e;
         e = NextMenuEntry(e)) {
        EXPECT_EQ(e->id, expected_id);
        expected_id = IdAfter(expected_id);
        const int writer = std::stoi(std::string(e->menuTitle + 1));
        EXPECT_EQ(std::stoi(e->itemText), next_index[writer]++) << "writer " << writer;
        ++count;
    }
    EXPECT_EQ(count, WRITERS * PER_WRITER);
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool UNDER_SANITIZER = true;
#else
constexpr bool UNDER_SANITIZER = false;
#endif

// The process's address space now, from /proc/self/statm (its first field, in pages).
rlim_t AddressSpaceBytes() {
    std::ifstream statm("/proc/self/statm");
    unsigned long pages = 0;
    statm >> pages;
    return static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
}

// With the address space capped a little above what the process uses, a text much larger than
// the room left cannot be copied: the call answers 0, and nothing is kept, no id used up.
TEST(AddMenuEntry, TextThatCannotBeCopiedKeepsNothingAndUsesNoId) {
    if (UNDER_SANITIZER)
        GTEST_SKIP() << "a sanitizer's allocator stops the process when memory runs out";
    constexpr std::size_t HUGE_TEXT = 256u << 20;
    const std::string huge(HUGE_TEXT, 'x');
    ASSERT_EQ(AddMenuEntry("Before", "item", "m"), 1);
    const MenuEntry* before = LastEntry();

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &saved), 0);
    rlimit capped = saved;
    capped.rlim_cur = AddressSpaceBytes() + (HUGE_TEXT / 4);
    ASSERT_EQ(setrlimit(RLIMIT_AS, &capped), 0);
    const int results[] = {AddMenuEntry(huge, "item", "m"), AddMenuEntry("Title", huge, "m"),
                           AddMenuEntry("Title", "item", huge)};
    ASSERT_EQ(setrlimit(RLIMIT_AS, &saved), 0);

    for (int result : results) EXPECT_EQ(result, 0);
    EXPECT_EQ(LastEntry(), before) << "nothing was linked";
    ASSERT_EQ(AddMenuEntry("After", "item", "m"), 1);
    EXPECT_EQ(LastEntry()->id, IdAfter(before->id)) << "no id was used up";
}

}  // namespace
