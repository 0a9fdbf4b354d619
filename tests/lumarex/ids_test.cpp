// SPDX-License-Identifier: MIT
// Item and submenu ids at their limits, through the host and real REXX programs: every id in
// a menu bar is given once, item ids never take the host's, the platform's or the submenus'
// ids, and an item that cannot get an id or a place in a menu is refused with "0".
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "host_harness.h"

namespace {

using lumarex::test::FrameMenu;
using lumarex::test::HostRun;
using lumarex::test::HostTest;
using lumarex::test::LOAD_LUMAREX;
using lumarex::test::MenuNode;

class Ids : public HostTest {};

// Every id below the bar, submenus' own ids included.
void CollectAllIds(const std::vector<MenuNode>& nodes, std::vector<unsigned>& ids) {
    for (const MenuNode& node : nodes) {
        ids.push_back(node.id);
        CollectAllIds(node.items, ids);
    }
}

std::vector<unsigned> AllIds(const FrameMenu& menu) {
    std::vector<unsigned> ids;
    CollectAllIds(menu.bar, ids);
    return ids;
}

bool AllDistinct(const std::vector<unsigned>& ids) {
    return std::set<unsigned>(ids.begin(), ids.end()).size() == ids.size();
}

// A REXX loop adding `count` items under `title`, each with the macro `/* */`; it stops with
// exit 1 at the first answer other than "1".
std::string AddingLoop(const std::string& title, int count) {
    return "do i = 1 to " + std::to_string(count) + "\n  if LUMARExAddMenuItem('" + title +
           "', i, '/* */') \\== '1' then exit 1\nend\n";
}

TEST_F(Ids, IdsAreDistinctInEachMenuBarAndSubmenuIdsStartAfreshInEachFrame) {
    // 600 items: past 1999 the item ids leave the submenus' range alone.
    const std::string profile = std::string("/* many items */\n") + LOAD_LUMAREX +
                                AddingLoop("Tools", 550) + AddingLoop("Extras", 50) + "exit 0\n";
    const HostRun run = Run({"--profile", Write("profile.rexx", profile), "--open", "--open-viewer",
                             "--open", "--print", "1", "--print", "2", "--print", "3"});
    ASSERT_EQ(run.exit_code, 0) << run.Report();
    for (int frame : {1, 2, 3}) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        const FrameMenu menu = run.Menu(frame);
        ASSERT_NE(menu.Submenu("Tools"), nullptr) << run.Report();
        ASSERT_NE(menu.Submenu("Extras"), nullptr);
        EXPECT_EQ(menu.Submenu("Tools")->id, 2000u);
        EXPECT_EQ(menu.Submenu("Extras")->id, 2001u);
        EXPECT_EQ(menu.Submenu("Tools")->items.size(), 550u);
        EXPECT_EQ(menu.Submenu("Tools")->items[499].id, 1999u);
        EXPECT_EQ(menu.Submenu("Tools")->items[500].id, 10000u);
        EXPECT_EQ(menu.Submenu("Extras")->items.back().id, 10099u);
        EXPECT_TRUE(AllDistinct(AllIds(menu)));
    }
}

// Each id range end, in order: 1999 then 10000, 32767 then 33024, and 65534 the last.
TEST_F(Ids, WhenNoIdIsLeftAnItemIsRefusedAndEveryGivenIdRunsItsOwnMacro) {
    constexpr int ITEM_IDS = 500 + 22768 + 32511;
    const std::string profile =
        std::string("/* every id */\n") + LOAD_LUMAREX +
        "if LUMARExAddMenuItem('First', 'first', \"/* */ call lineout 'ran.txt', 'first'\") \\== '1' then exit 1\n" +
        AddingLoop("Many", 32767) + AddingLoop("More", ITEM_IDS - 32767 - 2) +
        "if LUMARExAddMenuItem('Last', 'last', \"/* */ call lineout 'ran.txt', 'last'\") \\== '1' then exit 1\n"
        "if LUMARExAddMenuItem('Other', 'none left', '/* */') \\== '0' then exit 2\n"
        "if LUMARExAddMenuItem('First', 'none left', '/* */') \\== '0' then exit 3\n"
        "exit 0\n";
    const HostRun run =
        Run({"--profile", Write("profile.rexx", profile), "--open", "--print", "1", "--command",
             "1", "1500", "--wait", "--command", "1", "65534", "--wait"});
    ASSERT_EQ(run.exit_code, 0) << run.Report().substr(0, 4000);
    EXPECT_TRUE(run.HasLine("profile " + Path("profile.rexx").string() + " returned 0"));
    const FrameMenu menu = run.Menu(1);
    EXPECT_EQ(menu.Titles(), (std::vector<std::string>{"~File", "~Edit", "First", "Many", "More",
                                                       "Last", "~Help"}));
    EXPECT_EQ(menu.Submenu("Other"), nullptr);
    const std::vector<unsigned> all = AllIds(menu);
    EXPECT_TRUE(AllDistinct(all));
    std::vector<unsigned> items;
    for (const char* title : {"First", "Many", "More", "Last"}) {
        ASSERT_NE(menu.Submenu(title), nullptr) << title;
        for (const MenuNode& node : menu.Submenu(title)->items) items.push_back(node.id);
    }
    ASSERT_EQ(items.size(), static_cast<std::size_t>(ITEM_IDS));
    for (unsigned id : items) {
        const bool in_range = (id >= 1500 && id <= 1999) || (id >= 10000 && id <= 32767) ||
                              (id >= 33024 && id <= 65534);
        ASSERT_TRUE(in_range) << id;
    }
    EXPECT_EQ(items.front(), 1500u);
    EXPECT_EQ(items.back(), 65534u);
    EXPECT_EQ(Read("ran.txt"), "first\nlast\n");
}

// A menu holds 32767 items: the title that has them takes no more, in any case of its letters,
// while other titles still do.
TEST_F(Ids, TitleWithAFullMenuOfItemsTakesNoMore) {
    const std::string profile =
        std::string("/* a full submenu */\n") + LOAD_LUMAREX + AddingLoop("Full", 32767) +
        "if LUMARExAddMenuItem('FULL', 'one too many', '/* */') \\== '0' then exit 2\n"
        "if LUMARExAddMenuItem('Other', 'fits', '/* */') \\== '1' then exit 3\n"
        "exit 0\n";
    const HostRun run =
        Run({"--profile", Write("profile.rexx", profile), "--open", "--print", "1"});
    ASSERT_EQ(run.exit_code, 0) << run.Report().substr(0, 4000);
    const FrameMenu menu = run.Menu(1);
    ASSERT_NE(menu.Submenu("Full"), nullptr);
    EXPECT_EQ(menu.Submenu("Full")->items.size(), 32767u);
    EXPECT_EQ(menu.Submenu("Full")->items.back().text, "32767");
    ASSERT_NE(menu.Submenu("Other"), nullptr);
    ASSERT_EQ(menu.Submenu("Other")->items.size(), 1u);
    EXPECT_EQ(menu.Submenu("Other")->items.front().id, menu.Submenu("Full")->items.back().id + 1)
        << "the refused item took no id";
}

}  // namespace
