// SPDX-License-Identifier: MIT
// Registered items in editor frames, as the host prints the frames' menu bars: where new
// submenus go, which existing submenu a title finds, separators, and which frames get what.
#include <string>
#include <vector>

#include "host_harness.h"

namespace {

using lumarex::test::FrameMenu;
using lumarex::test::HostRun;
using lumarex::test::HostTest;
using lumarex::test::Item;
using lumarex::test::ItemTexts;
using lumarex::test::ProfileAdding;
using Texts = std::vector<std::string>;

// Each test writes a REXX profile, has the host run it and open frames, then compares the menus
// the host printed with expected titles, texts, ids and update counts. The arguments given to Run
// take effect in order, so a profile named before an --open decides what that frame gets and a
// later one does not. Frames are numbered from 1 in the order they open. The two constants
// describe a frame's bar and its ~File submenu before anything is added, and the expected values
// build on them.
const Texts HOST_BAR = {"~File", "~Edit", "~Help"};
const Texts HOST_FILE_ITEMS = {"~New", "~Open...", "~Save", "-", "E~xit"};

class Menus : public HostTest {
protected:
    // Registers the items, opens one editor frame and returns its menu.
    FrameMenu FrameWith(const std::vector<Item>& items) {
        const HostRun run = Run(
            {"--profile", Write("profile.rexx", ProfileAdding(items)), "--open", "--print", "1"});
        EXPECT_EQ(run.exit_code, 0) << run.Report();
        return run.Menu(1);
    }
};

TEST_F(Menus, NewTitlesGoInFrontOfTheLastBarItemInRegistrationOrder) {
    // The second Tools item comes after Extras on purpose: it has to join the submenu made for the
    // first one, not open a third title.
    const FrameMenu menu = FrameWith({{"Tools", "Run"}, {"Extras", "Go"}, {"Tools", "Stop"}});
    EXPECT_EQ(menu.Titles(), (Texts{"~File", "~Edit", "Tools", "Extras", "~Help"}));
    ASSERT_NE(menu.Submenu("Tools"), nullptr);
    ASSERT_NE(menu.Submenu("Extras"), nullptr);
    EXPECT_EQ(ItemTexts(*menu.Submenu("Tools")), (Texts{"Run", "Stop"}));
    EXPECT_EQ(ItemTexts(*menu.Submenu("Extras")), (Texts{"Go"}));
    // The first term equals the size of HOST_FILE_ITEMS, separator included, and the last is the
    // three items added here: Run, Stop and Go.
    EXPECT_EQ(menu.ItemIds().size(), 5u + 4u + 1u + 3u);
    // New submenus take ids from a range of their own, starting at 2000 in the order they are
    // created, while items count from 1500.
    EXPECT_EQ(menu.Submenu("Tools")->id, 2000u);
    EXPECT_EQ(menu.Submenu("Extras")->id, 2001u);
    // Three items and two new submenus still cost one update of the bar.
    EXPECT_EQ(menu.updates, 1);
}

TEST_F(Menus, TitleFindsAnExistingSubmenuOnlyWhenEqualApartFromAsciiCase) {
    const struct {
        const char* title;
        Texts bar;             // the bar afterwards
        const char* lands_in;  // the submenu that ends with the new item
    } cases[] = {
        {"~FILE", HOST_BAR, "~File"},
        {"~file", HOST_BAR, "~File"},
        {"~hELP", HOST_BAR, "~Help"},
        {"File", {"~File", "~Edit", "File", "~Help"}, "File"},
        {"~File ", {"~File", "~Edit", "~File ", "~Help"}, "~File "},
        {"~Fil", {"~File", "~Edit", "~Fil", "~Help"}, "~Fil"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        const FrameMenu menu = FrameWith({{c.title, "Added"}});
        EXPECT_EQ(menu.Titles(), c.bar);
        ASSERT_NE(menu.Submenu(c.lands_in), nullptr);
        EXPECT_EQ(ItemTexts(*menu.Submenu(c.lands_in)).back(), "Added");
        EXPECT_EQ(ItemTexts(*menu.Submenu("~File")).size(),
                  HOST_FILE_ITEMS.size() + (std::string(c.lands_in) == "~File" ? 1 : 0));
    }
}

TEST_F(Menus, TitlesDifferingOnlyInAsciiCaseShareTheFirstOnesSubmenu) {
    const FrameMenu menu = FrameWith(
        {{"Tools", "A"}, {"TOOLS", "B"}, {"tOOLS", "C"}, {"Tools[", "D"}, {"tools{", "E"}});
    EXPECT_EQ(menu.Titles(), (Texts{"~File", "~Edit", "Tools", "Tools[", "tools{", "~Help"}));
    ASSERT_NE(menu.Submenu("Tools"), nullptr);
    EXPECT_EQ(ItemTexts(*menu.Submenu("Tools")), (Texts{"A", "B", "C"}));
}

TEST_F(Menus, LongTitlesAreComparedWholeAndShareOneSubmenu) {
    const std::string fits(99, 'x');
    const std::string exact(100, 'y');
    const std::string longer(3000, 'z');  // the host prints texts up to 4095 characters
    const std::string longer_other = std::string(2999, 'z') + "Z!";
    const FrameMenu menu = FrameWith({{fits, "a"},
                                      {fits, "b"},
                                      {exact, "c"},
                                      {exact, "d"},
                                      {longer, "e"},
                                      {longer_other, "f"},
                                      {longer, "g"}});
    for (const auto& [title, texts] :
         std::vector<std::pair<std::string, Texts>>{{fits, {"a", "b"}},
                                                    {exact, {"c", "d"}},
                                                    {longer, {"e", "g"}},
                                                    {longer_other, {"f"}}}) {
        SCOPED_TRACE(title.size());
        ASSERT_EQ(menu.Submenus(title).size(), 1u);
        EXPECT_EQ(ItemTexts(*menu.Submenu(title)), texts);
    }
}

TEST_F(Menus, TextsBeginningWithMinusAreSeparatorsInEveryFrame) {
    const std::string profile =
        Write("profile.rexx",
              ProfileAdding(
                  {{"Tools", "Run"}, {"Tools", "-"}, {"Tools", "--- a line"}, {"Tools", "Quit"}}));
    const HostRun run =
        Run({"--profile", profile, "--open", "--open-viewer", "--print", "1", "--print", "2"});
    ASSERT_EQ(run.exit_code, 0) << run.Report();
    for (int frame : {1, 2}) {
        const FrameMenu menu = run.Menu(frame);
        ASSERT_NE(menu.Submenu("Tools"), nullptr) << "frame " << frame;
        EXPECT_EQ(ItemTexts(*menu.Submenu("Tools")), (Texts{"Run", "-", "-", "Quit"}));
        EXPECT_EQ(menu.Submenu("Tools")->items[2].kind, "separator");
    }
}

// An open frame gets each item as it is registered, once: a frame handed out again gets
// nothing twice, and a frame opened later gets them all in registration order.
TEST_F(Menus, ItemRegisteredAfterAFrameOpenedReachesItOnce) {
    const HostRun run =
        Run({"--profile", Write("first.rexx", ProfileAdding({{"Tools", "First"}})), "--open",
             "--profile",
             Write("second.rexx", ProfileAdding({{"Tools", "Second"}, {"Extras", "Third"}})),
             "--reopen", "1", "--open", "--reopen", "1", "--reopen", "2", "--print", "1", "--print",
             "2"});
    ASSERT_EQ(run.exit_code, 0) << run.Report();
    for (int frame : {1, 2}) {
        SCOPED_TRACE(frame);
        const FrameMenu menu = run.Menu(frame);
        EXPECT_EQ(menu.Titles(), (Texts{"~File", "~Edit", "Tools", "Extras", "~Help"}));
        ASSERT_NE(menu.Submenu("Tools"), nullptr);
        EXPECT_EQ(ItemTexts(*menu.Submenu("Tools")), (Texts{"First", "Second"}));
        ASSERT_NE(menu.Submenu("Extras"), nullptr);
        EXPECT_EQ(ItemTexts(*menu.Submenu("Extras")), (Texts{"Third"}));
        EXPECT_EQ(menu.Submenus("Tools").size(), 1u);
    }
    EXPECT_EQ(run.Menu(1).updates, 3)
        << "one update for the first fill and one for each later item";
    EXPECT_EQ(run.Menu(2).updates, 1);
}

// A frame opened while nothing was registered keeps its own procedure until items come; then
// it gets them, and choosing one runs its macro there.
TEST_F(Menus, FrameOpenedBeforeAnyItemGetsLaterItemsAndRunsTheirMacros) {
    const std::string loads =
        std::string("/* loads only */\n") + lumarex::test::LOAD_LUMAREX + "exit 0\n";
    const HostRun run = Run(
        {"--profile", Write("load.rexx", loads), "--open", "--command", "1", "1500", "--profile",
         Write("add.rexx",
               ProfileAdding({{"Tools", "Run", "/* */ call lineout 'ran.txt', 'ran'"}})),
         "--print", "1", "--command", "1", "1500", "--wait"});
    ASSERT_EQ(run.exit_code, 0) << run.Report();
    ASSERT_NE(run.Menu(1).Submenu("Tools"), nullptr) << run.Report();
    EXPECT_EQ(ItemTexts(*run.Menu(1).Submenu("Tools")), (Texts{"Run"}));
    EXPECT_EQ(run.CountLines("editor procedure: command 1500 at frame 1"), 1) << run.Report();
    EXPECT_EQ(Read("ran.txt"), "ran\n");
}

TEST_F(Menus, FrameReturnedTwiceGetsEachItemOnce) {
    const HostRun run =
        Run({"--profile",
             Write("profile.rexx",
                   ProfileAdding({{"Tools", "Run"}, {"~file", "Print"}, {"Tools", "-"}})),
             "--open", "--reopen", "1", "--reopen", "1", "--open", "--reopen", "2", "--print", "1",
             "--print", "2"});
    ASSERT_EQ(run.exit_code, 0) << run.Report();
    for (int frame : {1, 2}) {
        const FrameMenu menu = run.Menu(frame);
        EXPECT_EQ(menu.Titles(), (Texts{"~File", "~Edit", "Tools", "~Help"}));
        ASSERT_NE(menu.Submenu("Tools"), nullptr);
        EXPECT_EQ(ItemTexts(*menu.Submenu("Tools")), (Texts{"Run", "-"}));
        Texts file = HOST_FILE_ITEMS;
        file.push_back("Print");
        EXPECT_EQ(ItemTexts(*menu.Submenu("~File")), file);
        EXPECT_EQ(menu.updates, 1);
    }
}

TEST_F(Menus, FrameIsLeftAloneWhenNothingIsRegistered) {
    const std::string profile =
        std::string("/* loads only */\n") + lumarex::test::LOAD_LUMAREX + "exit 0\n";
    const HostRun run =
        Run({"--profile", Write("profile.rexx", profile), "--open", "--print", "1"});
    ASSERT_EQ(run.exit_code, 0) << run.Report();
    EXPECT_EQ(run.Menu(1).Titles(), HOST_BAR);
    EXPECT_EQ(run.Menu(1).updates, 0);
}

TEST_F(Menus, FrameWithoutAMenuBarGetsNoItemsAndKeepsItsProcedure) {
    const HostRun run =
        Run({"--profile",
             Write("profile.rexx",
                   ProfileAdding({{"Tools", "Run", "/* */ call lineout 'ran.txt', 'ran'"}})),
             "--open-bare", "--print", "1", "--command", "1", "1500", "--wait"});
    ASSERT_EQ(run.exit_code, 0) << run.Report();
    EXPECT_FALSE(run.Menu(1).has_menu_bar);
    EXPECT_EQ(run.Menu(1).updates, 0);
    EXPECT_TRUE(run.HasLine("editor procedure: command 1500 at frame 1")) << run.Report();
    EXPECT_FALSE(Exists("ran.txt"));
}

TEST_F(Menus, ItemTextEndsAtItsFirstNul) {
    const std::string profile =
        std::string("/* a NUL inside the text */\n") + lumarex::test::LOAD_LUMAREX +
        "if LUMARExAddMenuItem('Tools', 'Run' || '00'x || 'hidden', '/* */') \\== 1 then exit 1\n"
        "exit 0\n";
    const HostRun run =
        Run({"--profile", Write("profile.rexx", profile), "--open", "--print", "1"});
    ASSERT_EQ(run.exit_code, 0) << run.Report();
    ASSERT_NE(run.Menu(1).Submenu("Tools"), nullptr);
    EXPECT_EQ(ItemTexts(*run.Menu(1).Submenu("Tools")), (Texts{"Run"}));
}

TEST_F(Menus, SameTextsRegisteredTwiceGiveTwoItemsWithTheirOwnIds) {
    // Titles are merged when equal, but items are not: each registration gives one more item, here
    // with ids 1500 and 1501.
    const FrameMenu menu = FrameWith({{"Tools", "Run"}, {"Tools", "Run"}});
    ASSERT_NE(menu.Submenu("Tools"), nullptr);
    const auto& items = menu.Submenu("Tools")->items;
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].text, "Run");
    EXPECT_EQ(items[1].text, "Run");
    EXPECT_EQ(items[0].id, 1500u);
    EXPECT_EQ(items[1].id, 1501u);
}

}  // namespace
