// SPDX-License-Identifier: MIT
// The menu class and the frame class: inserting and reading items, texts cut to fit, ids by
// position, submenus searched when asked, destruction with submenus, WM_UPDATEFRAME.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pm.h"
#include "test_windows.h"

namespace {

using platform::test::NewMenu;

// Drives menus and a frame through WinSendMsg alone, packing arguments into message parameters and
// unpacking the results with the matching macros. Insert, Count and Ids wrap the common messages,
// so a test can build a menu and then read back its order. A submenu is a menu window of its own,
// tied to an item through hwndSubMenu, and many checks turn on whether a search goes down into it.
// Most menus live under HWND_OBJECT and need no frame.
SHORT Insert(HWND menu, SHORT position, USHORT id, USHORT style, const char* text,
             HWND submenu = NULLHANDLE) {
    MENUITEM item{};
    item.iPosition = position;
    item.afStyle = style;
    item.id = id;
    item.hwndSubMenu = submenu;
    // Gives each item a handle derived from its id, so a query can prove that it returned the
    // right item's data: id 20 gives 0x1234 + 20.
    item.hItem = 0x1234u + id;
    return SHORT1FROMMR(WinSendMsg(menu, MM_INSERTITEM, MPFROMP(&item), MPFROMP(text)));
}

SHORT Count(HWND menu) {
    return SHORT1FROMMR(WinSendMsg(menu, MM_QUERYITEMCOUNT, nullptr, nullptr));
}

// Asks position by position, so the result shows both which items exist and in what order.
std::vector<USHORT> Ids(HWND menu) {
    std::vector<USHORT> ids;
    for (SHORT i = 0; i < Count(menu); ++i)
        ids.push_back(static_cast<USHORT>(
            SHORT1FROMMR(WinSendMsg(menu, MM_ITEMIDFROMPOSITION, MPFROMSHORT(i), nullptr))));
    return ids;
}

// The answer is the zero-based place where the item landed. With three items present, position 2
// gives 1, 2, 9, 3 and answers 2, while 50 and -7 lie outside the menu and act like MIT_END,
// answering 3.
TEST(MenuInsert, GoesAtItsPositionOrAtTheEndAndAnswersWhere) {
    const struct {
        SHORT position;
        SHORT answered;
        std::vector<USHORT> ids;
    } cases[] = {
        {MIT_END, 3, {1, 2, 3, 9}}, {0, 0, {9, 1, 2, 3}},  {2, 2, {1, 2, 9, 3}},
        {3, 3, {1, 2, 3, 9}},       {50, 3, {1, 2, 3, 9}}, {-7, 3, {1, 2, 3, 9}},
    };
    for (const auto& c : cases) {
        // Each row needs a new menu, because the insertion under test changes the one it is given.
        const HWND menu = NewMenu();
        for (USHORT id : {USHORT{1}, USHORT{2}, USHORT{3}})
            Insert(menu, MIT_END, id, MIS_TEXT, "x");
        EXPECT_EQ(Insert(menu, c.position, 9, MIS_TEXT, "new"), c.answered)
            << "position " << c.position;
        EXPECT_EQ(Ids(menu), c.ids) << "position " << c.position;
        WinDestroyWindow(menu);
    }
}

TEST(MenuQueryItem, GivesTheItemWithItsPositionAndSearchesSubmenusOnlyWhenAsked) {
    const HWND bar = NewMenu();
    const HWND sub = NewMenu(HWND_OBJECT, 20, bar);
    Insert(sub, MIT_END, 21, MIS_TEXT, "inner");
    Insert(bar, MIT_END, 10, MIS_TEXT, "first");
    Insert(bar, MIT_END, 20, MIS_SUBMENU | MIS_TEXT, "Sub", sub);
    MENUITEM item{};
    // The second short says whether submenus are searched. With FALSE, item 21 is not found from
    // the bar below, although the bar's own submenu holds it.
    ASSERT_TRUE(WinSendMsg(bar, MM_QUERYITEM, MPFROM2SHORT(20, FALSE), MPFROMP(&item)));
    EXPECT_EQ(item.iPosition, 1);
    EXPECT_EQ(item.afStyle, MIS_SUBMENU | MIS_TEXT);
    EXPECT_EQ(item.hwndSubMenu, sub);
    EXPECT_EQ(item.hItem, 0x1234u + 20);
    EXPECT_FALSE(WinSendMsg(bar, MM_QUERYITEM, MPFROM2SHORT(21, FALSE), MPFROMP(&item)));
    ASSERT_TRUE(WinSendMsg(bar, MM_QUERYITEM, MPFROM2SHORT(21, TRUE), MPFROMP(&item)));
    EXPECT_EQ(item.id, 21);
    EXPECT_EQ(item.iPosition, 0) << "position within its own menu";
    EXPECT_FALSE(WinSendMsg(bar, MM_QUERYITEM, MPFROM2SHORT(99, TRUE), MPFROMP(&item)));
    WinDestroyWindow(bar);
}

TEST(MenuQueryItemText, IsCutToFitWithItsNul) {
    const HWND menu = NewMenu();
    Insert(menu, MIT_END, 5, MIS_TEXT, "~File");
    const struct {
        USHORT size;
        std::string text;
    } cases[] = {{1, ""}, {2, "~"}, {5, "~Fil"}, {6, "~File"}, {100, "~File"}};
    for (const auto& c : cases) {
        // The buffer is longer than the largest size tried, so the byte just past the stated size
        // can be examined in every row.
        std::string buffer(120, '\x7f');
        const ULONG length = LONGFROMMR(
            WinSendMsg(menu, MM_QUERYITEMTEXT, MPFROM2SHORT(5, c.size), MPFROMP(buffer.data())));
        // The returned length leaves out the NUL, while the size passed in includes it: size 5
        // holds the four characters ~Fil and the NUL, and the answer is 4.
        EXPECT_EQ(buffer.substr(0, length), c.text) << "size " << c.size;
        EXPECT_EQ(buffer[length], '\0') << "size " << c.size;
        EXPECT_EQ(buffer[c.size], '\x7f') << "size " << c.size << " wrote past the buffer";
    }
    // Size 0 is a case of its own: the answer is the full length of 5, whereas size 1 writes only
    // the NUL and answers 0.
    char untouched = '\x7f';
    EXPECT_EQ(
        LONGFROMMR(WinSendMsg(menu, MM_QUERYITEMTEXT, MPFROM2SHORT(5, 0), MPFROMP(&untouched))), 5u)
        << "no room: the length is told and nothing written";
    EXPECT_EQ(untouched, '\x7f');
    WinDestroyWindow(menu);
}

TEST(MenuQueryItemText, FindsTheMenusOwnItemBeforeOneOfASubmenu) {
    const HWND bar = NewMenu();
    const HWND sub = NewMenu(HWND_OBJECT, 30, bar);
    Insert(sub, MIT_END, 31, MIS_TEXT, "inner");
    Insert(sub, MIT_END, 7, MIS_TEXT, "inner seven");
    // The submenu item stands before the outer item 7, so a search that went down into each
    // submenu on the way would find the inner seven first. The menu's own items must all be tried
    // before any submenu.
    Insert(bar, MIT_END, 30, MIS_SUBMENU, "Sub", sub);
    Insert(bar, MIT_END, 7, MIS_TEXT, "outer seven");
    char text[50] = {};
    // Unlike MM_QUERYITEM, the text query has no flag for submenus and searches them anyway.
    WinSendMsg(bar, MM_QUERYITEMTEXT, MPFROM2SHORT(31, sizeof text), MPFROMP(text));
    EXPECT_STREQ(text, "inner");
    WinSendMsg(bar, MM_QUERYITEMTEXT, MPFROM2SHORT(7, sizeof text), MPFROMP(text));
    EXPECT_STREQ(text, "outer seven");
    WinSendMsg(bar, MM_QUERYITEMTEXT, MPFROM2SHORT(30, sizeof text), MPFROMP(text));
    EXPECT_STREQ(text, "Sub") << "a submenu item keeps its text without MIS_TEXT";
    // The buffer still holds Sub from the query before, so the empty string checked afterwards
    // proves that an unknown id clears it.
    EXPECT_EQ(
        LONGFROMMR(WinSendMsg(bar, MM_QUERYITEMTEXT, MPFROM2SHORT(99, sizeof text), MPFROMP(text))),
        0u);
    EXPECT_STREQ(text, "");
    WinDestroyWindow(bar);
}

TEST(MenuItemIdFromPosition, OutsideTheMenuIsMitError) {
    const HWND menu = NewMenu();
    Insert(menu, MIT_END, 40, MIS_TEXT, "a");
    // A separator takes up a position and has an id like other items, even when its text is null.
    Insert(menu, MIT_END, 41, MIS_SEPARATOR, nullptr);
    EXPECT_EQ(Count(menu), 2);
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(menu, MM_ITEMIDFROMPOSITION, MPFROMSHORT(1), nullptr)), 41);
    // With two items the valid positions are 0 and 1, so 2 is the first one past the end.
    for (SHORT position : {SHORT{-1}, SHORT{2}, SHORT{300}})
        EXPECT_EQ(
            SHORT1FROMMR(WinSendMsg(menu, MM_ITEMIDFROMPOSITION, MPFROMSHORT(position), nullptr)),
            MIT_ERROR)
            << position;
    WinDestroyWindow(menu);
}

TEST(MenuInsert, SeparatorKeepsNoTextAndNoItemMeansAnError) {
    const HWND menu = NewMenu();
    Insert(menu, MIT_END, 50, MIS_SEPARATOR, "ignored");
    char text[20] = "x";
    EXPECT_EQ(LONGFROMMR(
                  WinSendMsg(menu, MM_QUERYITEMTEXT, MPFROM2SHORT(50, sizeof text), MPFROMP(text))),
              0u);
    // A null item is refused without adding anything, so the count below stays at the one
    // separator.
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(menu, MM_INSERTITEM, nullptr, MPFROMP("x"))), MIT_ERROR);
    EXPECT_EQ(Count(menu), 1);
    WinDestroyWindow(menu);
}

TEST(MenuDestroy, TakesItsSubmenusAlong) {
    const HWND bar = NewMenu();
    // Both submenus have HWND_OBJECT as parent, not the menu above them, so they must go through
    // the owner or item link and not as child windows.
    const HWND sub = NewMenu(HWND_OBJECT, 60, bar);
    const HWND subsub = NewMenu(HWND_OBJECT, 61, sub);
    Insert(sub, MIT_END, 61, MIS_SUBMENU, "deeper", subsub);
    Insert(bar, MIT_END, 60, MIS_SUBMENU, "Sub", sub);
    WinDestroyWindow(bar);
    EXPECT_FALSE(WinIsWindow(NULLHANDLE, sub));
    EXPECT_FALSE(WinIsWindow(NULLHANDLE, subsub));
}

// Menu a opens b and b opens a. Looking for the absent id 99 never meets a match that would stop
// it, so the search itself must bound how far it follows submenus.
TEST(MenuQueryItem, SubmenusThatContainEachOtherAreNotFollowedForEver) {
    const HWND a = NewMenu();
    const HWND b = NewMenu();
    Insert(a, MIT_END, 70, MIS_SUBMENU, "b", b);
    Insert(b, MIT_END, 71, MIS_SUBMENU, "a", a);
    MENUITEM item{};
    EXPECT_FALSE(WinSendMsg(a, MM_QUERYITEM, MPFROM2SHORT(99, TRUE), MPFROMP(&item)));
    char text[10];
    EXPECT_EQ(
        LONGFROMMR(WinSendMsg(a, MM_QUERYITEMTEXT, MPFROM2SHORT(99, sizeof text), MPFROMP(text))),
        0u);
    // Destruction meets the same cycle, so these calls have to come to an end as well.
    WinDestroyWindow(a);
    WinDestroyWindow(b);
}

TEST(FrameUpdate, ConfirmsAMenuBarOnlyWhenTheFrameHasOne) {
    const HWND frame = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "", 0, 0, 0, 0, 0, NULLHANDLE,
                                       HWND_TOP, 0, nullptr, nullptr);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(frame, WM_UPDATEFRAME, MPFROMLONG(FCF_MENU), nullptr)), FALSE);
    // Without FCF_MENU no menu bar is asked for, so the frame confirms even though it has none.
    EXPECT_EQ(LONGFROMMR(WinSendMsg(frame, WM_UPDATEFRAME, MPFROMLONG(0), nullptr)), TRUE);
    // The menu counts as the frame's bar because it is the frame's child with the id FID_MENU.
    NewMenu(frame, FID_MENU, frame);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(frame, WM_UPDATEFRAME, MPFROMLONG(FCF_MENU), nullptr)), TRUE);
    WinDestroyWindow(frame);
}

}  // namespace
