// Finding and making submenus in a menu bar, on the platform's own menu windows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lumarex/frame_menus.h"
#include "platform/pm.h"

namespace {

using lumarex::FindOrCreateSubmenu;
using lumarex::FindSubmenu;

HWND NewMenu(HWND parent, HWND owner, ULONG id) {
    return WinCreateWindow(parent, WC_MENU, "", 0, 0, 0, 0, 0, owner, HWND_TOP, id, nullptr, nullptr);
}

void Insert(HWND menu, USHORT id, USHORT style, HWND submenu, const char* text) {
    MENUITEM item{};
    item.iPosition = MIT_END;
    item.afStyle = style;
    item.id = id;
    item.hwndSubMenu = submenu;
    WinSendMsg(menu, MM_INSERTITEM, MPFROMP(&item), MPFROMP(text));
}

MENUITEM ItemAt(HWND menu, SHORT position) {
    const auto id = static_cast<USHORT>(
        SHORT1FROMMR(WinSendMsg(menu, MM_ITEMIDFROMPOSITION, MPFROMSHORT(position), nullptr)));
    MENUITEM item{};
    WinSendMsg(menu, MM_QUERYITEM, MPFROM2SHORT(id, FALSE), MPFROMP(&item));
    return item;
}

std::string TextAt(HWND menu, SHORT position) {
    char text[200] = {};
    WinSendMsg(menu, MM_QUERYITEMTEXT, MPFROM2SHORT(ItemAt(menu, position).id, sizeof text), MPFROMP(text));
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

TEST_F(MenuBar, FindSubmenuMatchesOnlyTheBarsOwnSubmenuItems) {
    EXPECT_EQ(FindSubmenu(bar, "~FILE"), file);
    EXPECT_EQ(FindSubmenu(bar, "Tools"), NULLHANDLE) << "a plain item is no submenu";
    EXPECT_EQ(FindSubmenu(bar, "Nested"), NULLHANDLE) << "submenus of submenus are not searched";
    EXPECT_EQ(FindSubmenu(bar, "File"), NULLHANDLE);
}

TEST_F(MenuBar, NewSubmenuGoesInFrontOfTheLastItemAsASubmenuWithoutTextStyle) {
    const HWND tools = FindOrCreateSubmenu(bar, "Tools");
    ASSERT_NE(tools, NULLHANDLE);
    EXPECT_EQ(Texts(bar), (std::vector<std::string>{"Tools", "~File", "Tools", "Last"}));
    const MENUITEM item = ItemAt(bar, 2);
    EXPECT_EQ(item.afStyle, MIS_SUBMENU);
    EXPECT_EQ(item.hwndSubMenu, tools);
    EXPECT_GE(item.id, lumarex::FIRST_SUBMENU_ID);
    EXPECT_EQ(WinQueryWindow(tools, QW_OWNER), bar);
    EXPECT_EQ(WinQueryWindow(tools, QW_PARENT), HWND_OBJECT);
    char className[10] = {};
    WinQueryClassName(tools, sizeof className, className);
    EXPECT_STREQ(className, "#4");
    EXPECT_EQ(FindOrCreateSubmenu(bar, "tools"), tools) << "found again, not made twice";
}

TEST_F(MenuBar, EachAttemptTakesASubmenuIdEvenWhenTheWindowCannotBeMade) {
    const HWND first = FindOrCreateSubmenu(bar, "One");
    const HWND deadBar = NewMenu(HWND_OBJECT, NULLHANDLE, 0);
    WinDestroyWindow(deadBar);
    EXPECT_EQ(FindOrCreateSubmenu(deadBar, "Two"), NULLHANDLE);
    const HWND third = FindOrCreateSubmenu(bar, "Three");
    ASSERT_NE(first, NULLHANDLE);
    ASSERT_NE(third, NULLHANDLE);
    EXPECT_EQ(Texts(bar), (std::vector<std::string>{"Tools", "~File", "One", "Three", "Last"}));
    EXPECT_EQ(ItemAt(bar, 3).id, ItemAt(bar, 2).id + 2);
}

TEST(EmptyMenuBar, FirstSubmenuIsAppendedAndTheNextGoesInFrontOfIt) {
    const HWND frame = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "", 0, 0, 0, 0, 0, NULLHANDLE,
                                       HWND_TOP, 0, nullptr, nullptr);
    const HWND bar = NewMenu(frame, frame, FID_MENU);
    ASSERT_NE(FindOrCreateSubmenu(bar, "Tools"), NULLHANDLE);
    ASSERT_NE(FindOrCreateSubmenu(bar, "Extras"), NULLHANDLE);
    EXPECT_EQ(Texts(bar), (std::vector<std::string>{"Extras", "Tools"}));
    WinDestroyWindow(frame);
}

TEST_F(MenuBar, TitleThatFillsTheReadBackBufferNeverMatches) {
    const std::string fits(lumarex::TITLE_BUFFER - 1, 'a');
    const std::string tooLong(lumarex::TITLE_BUFFER, 'a');
    const HWND fitting = FindOrCreateSubmenu(bar, fits.c_str());
    EXPECT_EQ(FindOrCreateSubmenu(bar, fits.c_str()), fitting);
    const HWND longOne = FindOrCreateSubmenu(bar, tooLong.c_str());
    EXPECT_NE(FindOrCreateSubmenu(bar, tooLong.c_str()), longOne);
}

}  // namespace
