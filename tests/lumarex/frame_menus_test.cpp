// SPDX-License-Identifier: MIT
// Finding and making submenus in a menu bar during a fill, on the platform's own menu windows.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "lumarex/frame_menus.h"
#include "lumarex/hooks.h"
#include "lumarex/host_contract.h"
#include "lumarex/registry.h"
#include "platform/pm.h"

namespace {

using lumarex::FindOrCreateSubmenu;

HWND NewMenu(HWND parent, HWND owner, ULONG id) {
    return WinCreateWindow(parent, WC_MENU, "", 0, 0, 0, 0, 0, owner, HWND_TOP, id, nullptr,
                           nullptr);
}

// Items are appended, so the order of calls is the order on the bar. For a plain item the submenu
// handle is NULLHANDLE.
void Insert(HWND menu, USHORT id, USHORT style, HWND submenu, const char* text) {
    MENUITEM item{};
    item.iPosition = MIT_END;
    item.afStyle = style;
    item.id = id;
    item.hwndSubMenu = submenu;
    WinSendMsg(menu, MM_INSERTITEM, MPFROMP(&item), MPFROMP(text));
}

// MM_QUERYITEM looks items up by id, so the position is turned into an id first. FALSE keeps the
// search out of submenus. Two items with the same id in one menu could not be told apart here.
MENUITEM ItemAt(HWND menu, SHORT position) {
    const auto id = static_cast<USHORT>(
        SHORT1FROMMR(WinSendMsg(menu, MM_ITEMIDFROMPOSITION, MPFROMSHORT(position), nullptr)));
    MENUITEM item{};
    WinSendMsg(menu, MM_QUERYITEM, MPFROM2SHORT(id, FALSE), MPFROMP(&item));
    return item;
}

std::string TextAt(HWND menu, SHORT position) {
    char text[200] = {};
    WinSendMsg(menu, MM_QUERYITEMTEXT, MPFROM2SHORT(ItemAt(menu, position).id, sizeof text),
               MPFROMP(text));
    return text;
}

std::vector<std::string> Texts(HWND menu) {
    std::vector<std::string> texts;
    const SHORT count = SHORT1FROMMR(WinSendMsg(menu, MM_QUERYITEMCOUNT, nullptr, nullptr));
    for (SHORT i = 0; i < count; ++i) texts.push_back(TextAt(menu, i));
    return texts;
}

// A frame whose bar holds a plain item "Tools", a submenu "~File" with a submenu "Nested"
// inside it, and a submenu "Last".
class MenuBar : public ::testing::Test {
protected:
    // The resulting bar is "Tools", "~File", "Last". A plain item and a nested submenu are there
    // as near misses for title searches, and "Last" shows where new submenus are put.
    void SetUp() override {
        frame = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "", 0, 0, 0, 0, 0, NULLHANDLE, HWND_TOP, 0,
                                nullptr, nullptr);
        bar = NewMenu(frame, frame, FID_MENU);
        file = NewMenu(HWND_OBJECT, bar, 10);
        const HWND nested = NewMenu(HWND_OBJECT, file, 11);
        const HWND last = NewMenu(HWND_OBJECT, bar, 12);
        Insert(file, 11, MIS_SUBMENU | MIS_TEXT, nested, "Nested");
        Insert(bar, 50, MIS_TEXT, NULLHANDLE, "Tools");
        Insert(bar, 10, MIS_SUBMENU | MIS_TEXT, file, "~File");
        Insert(bar, 12, MIS_SUBMENU | MIS_TEXT, last, "Last");
    }
    void TearDown() override { WinDestroyWindow(frame); }

    HWND frame = NULLHANDLE;
    HWND bar = NULLHANDLE;
    HWND file = NULLHANDLE;
};

// A fill of the bar as it stands now.
lumarex::MenuBarFill FillOf(HWND bar) {
    lumarex::MenuBarFill fill;
    // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns
    // a value.
    EXPECT_TRUE(lumarex::BeginFill(bar, fill));
    return fill;
}

TEST_F(MenuBar, TitleFindsOnlyTheBarsOwnSubmenuItems) {
    lumarex::MenuBarFill fill = FillOf(bar);
    EXPECT_EQ(FindOrCreateSubmenu(fill, "~FILE"), file);
    EXPECT_NE(FindOrCreateSubmenu(fill, "Nested"), NULLHANDLE)
        << "a submenu of a submenu is not searched";
    EXPECT_NE(FindOrCreateSubmenu(fill, "File"), file);
    EXPECT_EQ(Texts(bar), (std::vector<std::string>{"Tools", "~File", "Nested", "File", "Last"}));
}

TEST_F(MenuBar, NewSubmenuGoesInFrontOfTheLastItemAsASubmenuWithoutTextStyle) {
    lumarex::MenuBarFill fill = FillOf(bar);
    const HWND tools = FindOrCreateSubmenu(fill, "Tools");
    ASSERT_NE(tools, NULLHANDLE);
    EXPECT_EQ(Texts(bar), (std::vector<std::string>{"Tools", "~File", "Tools", "Last"}))
        << "a plain item is no submenu";
    const MENUITEM item = ItemAt(bar, 2);
    EXPECT_EQ(item.afStyle, MIS_SUBMENU);
    EXPECT_EQ(item.hwndSubMenu, tools);
    EXPECT_EQ(item.id, lumarex::FIRST_SUBMENU_ID);
    EXPECT_EQ(WinQueryWindow(tools, QW_OWNER), bar);
    EXPECT_EQ(WinQueryWindow(tools, QW_PARENT), HWND_OBJECT);
    char class_name[10] = {};
    WinQueryClassName(tools, sizeof class_name, class_name);
    EXPECT_STREQ(class_name, "#4");
    EXPECT_EQ(FindOrCreateSubmenu(fill, "tools"), tools) << "found again, not made twice";
    lumarex::MenuBarFill later = FillOf(bar);
    EXPECT_EQ(FindOrCreateSubmenu(later, "tOOLS"), tools) << "a later fill reads it from the bar";
}

TEST_F(MenuBar, SubmenuIdsSkipIdsTheBarUsesAndEndAtTheRange) {
    Insert(bar, lumarex::FIRST_SUBMENU_ID, MIS_TEXT, NULLHANDLE, "host item with a submenu id");
    lumarex::MenuBarFill fill = FillOf(bar);
    ASSERT_NE(FindOrCreateSubmenu(fill, "One"), NULLHANDLE);
    ASSERT_NE(FindOrCreateSubmenu(fill, "Two"), NULLHANDLE);
    const std::vector<std::string> texts = Texts(bar);
    std::vector<USHORT> ids;
    for (SHORT i = 0; i < static_cast<SHORT>(texts.size()); ++i)
        if (texts[static_cast<std::size_t>(i)] == "One" ||
            texts[static_cast<std::size_t>(i)] == "Two")
            ids.push_back(ItemAt(bar, i).id);
    EXPECT_EQ(
        ids, (std::vector<USHORT>{lumarex::FIRST_SUBMENU_ID + 1u, lumarex::FIRST_SUBMENU_ID + 2u}));

    fill.nextSubmenuId = lumarex::LAST_SUBMENU_ID;
    ASSERT_NE(FindOrCreateSubmenu(fill, "Last one"), NULLHANDLE);
    EXPECT_EQ(FindOrCreateSubmenu(fill, "No id left"), NULLHANDLE);
    EXPECT_EQ(FindOrCreateSubmenu(fill, "No id left"), NULLHANDLE) << "tried once";
}

TEST_F(MenuBar, SubmenuThatCannotBeMadeIsTriedOncePerFill) {
    const HWND dead_bar = NewMenu(HWND_OBJECT, NULLHANDLE, 0);
    WinDestroyWindow(dead_bar);
    lumarex::MenuBarFill fill;
    ASSERT_TRUE(lumarex::BeginFill(dead_bar, fill));
    EXPECT_EQ(FindOrCreateSubmenu(fill, "Two"), NULLHANDLE);
    EXPECT_EQ(fill.nextSubmenuId, lumarex::FIRST_SUBMENU_ID + 1u) << "the attempt took an id";
    EXPECT_EQ(FindOrCreateSubmenu(fill, "two"), NULLHANDLE);
    EXPECT_EQ(fill.nextSubmenuId, lumarex::FIRST_SUBMENU_ID + 1u) << "and was not repeated";
}

// With no last item to go in front of, "Tools" is appended. It is then the last item itself, so
// "Extras" goes before it and the bar reads in reverse order of creation.
TEST(EmptyMenuBar, FirstSubmenuIsAppendedAndTheNextGoesInFrontOfIt) {
    const HWND frame = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "", 0, 0, 0, 0, 0, NULLHANDLE,
                                       HWND_TOP, 0, nullptr, nullptr);
    const HWND bar = NewMenu(frame, frame, FID_MENU);
    lumarex::MenuBarFill fill = FillOf(bar);
    ASSERT_NE(FindOrCreateSubmenu(fill, "Tools"), NULLHANDLE);
    ASSERT_NE(FindOrCreateSubmenu(fill, "Extras"), NULLHANDLE);
    EXPECT_EQ(Texts(bar), (std::vector<std::string>{"Extras", "Tools"}));
    WinDestroyWindow(frame);
}

// The second title differs from the first in its final character alone, so comparing a cut text
// would wrongly match. With a terminator, 99 characters fill 100 bytes and 100 characters need
// 101. The bar keeps the submenus of earlier rounds, so the title of 100 letters must also not
// match the one of 99.
TEST_F(MenuBar, LongTitlesAreComparedWhole) {
    for (std::size_t length : {std::size_t{99}, std::size_t{100}, std::size_t{5000}}) {
        SCOPED_TRACE(length);
        const std::string title(length, 'a');
        const std::string other = std::string(length - 1, 'a') + "b";
        lumarex::MenuBarFill fill = FillOf(bar);
        const HWND made = FindOrCreateSubmenu(fill, title);
        ASSERT_NE(made, NULLHANDLE);
        EXPECT_EQ(FindOrCreateSubmenu(fill, title), made);
        EXPECT_NE(FindOrCreateSubmenu(fill, other), made);
        lumarex::MenuBarFill later = FillOf(bar);
        EXPECT_EQ(FindOrCreateSubmenu(later, title), made) << "read back from the bar whole";
    }
}

// Threads handed the same frame at the same moment: the frame gets each item once.
TEST(AddItemsToFrame, FrameHandedToManyThreadsAtOnceGetsEachItemOnce) {
    constexpr int ITEMS = 50;
    constexpr int THREADS = 4;
    for (int i = 0; i < ITEMS; ++i)
        ASSERT_EQ(lumarex::AddMenuEntry("Shared", std::to_string(i), "/* */"), 1);
    const HWND frame = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "", 0, 0, 0, 0, 0, NULLHANDLE,
                                       HWND_TOP, 0, nullptr, nullptr);
    const HWND bar = NewMenu(frame, frame, FID_MENU);
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([&] {
            ++ready;
            while (ready.load() < THREADS) std::this_thread::yield();
            lumarex::AddItemsToFrame(frame);
        });
    }
    for (std::thread& thread : threads) thread.join();
    lumarex::AddItemsToFrame(frame);
    ASSERT_EQ(Texts(bar), (std::vector<std::string>{"Shared"}));
    const HWND shared = ItemAt(bar, 0).hwndSubMenu;
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(shared, MM_QUERYITEMCOUNT, nullptr, nullptr)), ITEMS);
    EXPECT_EQ(reinterpret_cast<PFNWP>(WinQueryWindowPtr(frame, QWP_PFNWP)), &FrameWindowProc);
    WinDestroyWindow(frame);
}

// Items registered on several threads while the frame is open and handed out again: each
// reaches it once, and in each submenu in the order of the registry.
TEST(AddItemsToFrame, ItemsRegisteredWhileTheFrameIsHandedOutArriveOnceInRegistryOrder) {
    constexpr int ITEMS_PER_THREAD = 200;
    constexpr int REGISTERING = 3;
    const HWND frame = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "", 0, 0, 0, 0, 0, NULLHANDLE,
                                       HWND_TOP, 0, nullptr, nullptr);
    const HWND bar = NewMenu(frame, frame, FID_MENU);
    lumarex::AddItemsToFrame(frame);  // handed out before any item of these titles
    std::atomic<bool> registering{true};
    std::thread reopening([&] {
        while (registering.load()) lumarex::AddItemsToFrame(frame);
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < REGISTERING; ++t) {
        threads.emplace_back([t] {
            const std::string title = "Late " + std::to_string(t);
            for (int i = 0; i < ITEMS_PER_THREAD; ++i) {
                ASSERT_EQ(lumarex::AddMenuEntry(title, std::to_string(i), "/* */"), 1);
                lumarex::AddNewItemsToOpenFrames();
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    registering.store(false);
    reopening.join();
    lumarex::AddItemsToFrame(frame);
    for (int t = 0; t < REGISTERING; ++t) {
        SCOPED_TRACE(t);
        const std::string title = "Late " + std::to_string(t);
        HWND submenu = NULLHANDLE;
        const std::vector<std::string> titles = Texts(bar);
        for (SHORT i = 0; i < static_cast<SHORT>(titles.size()); ++i)
            if (titles[static_cast<std::size_t>(i)] == title) submenu = ItemAt(bar, i).hwndSubMenu;
        ASSERT_NE(submenu, NULLHANDLE);
        std::vector<std::string> expected;
        for (int i = 0; i < ITEMS_PER_THREAD; ++i) expected.push_back(std::to_string(i));
        EXPECT_EQ(Texts(submenu), expected);
    }
    WinDestroyWindow(frame);
}

}  // namespace
