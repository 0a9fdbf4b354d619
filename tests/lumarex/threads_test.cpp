// SPDX-License-Identifier: MIT
// Several threads at once: macros running side by side, REXX programs adding items at the same
// moment while frames are filled, and the hook made while the server window is busy. These
// are the tests to run under ThreadSanitizer (label "threads").
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "host_harness.h"

namespace {

using lumarex::test::FrameMenu;
using lumarex::test::HostRun;
using lumarex::test::HostTest;
using lumarex::test::ItemTexts;
using lumarex::test::LOAD_LUMAREX;
using lumarex::test::MenuNode;
using lumarex::test::ProfileAdding;

// An empty fixture that gives these tests their own suite name while they keep the HostTest
// helpers.
class Threads : public HostTest {};

std::string ProgramAddingMany(const std::string& title, int count) {
    return std::string("/* adds many items */\n") + LOAD_LUMAREX + "do i = 1 to " +
           std::to_string(count) + "\n  if LUMARExAddMenuItem('" + title + "', '" + title +
           "'i, '/* */') \\== 1 then exit 1\nend\nexit 0\n";
}

// Registry ids (1500 and up) anywhere in the frame, sorted.
std::vector<unsigned> RegistryIds(const FrameMenu& menu) {
    std::vector<unsigned> ids;
    for (unsigned id : menu.ItemIds())
        if (id >= 1500) ids.push_back(id);
    // The ids come in menu order, grouped by submenu, so programs that add in turns leave them out
    // of numeric order.
    std::sort(ids.begin(), ids.end());
    return ids;
}

// The expected run of ids without gaps or repeats: a count of 3 gives 1500, 1501, 1502.
std::vector<unsigned> IdsFrom1500(std::size_t count) {
    std::vector<unsigned> ids(count);
    for (std::size_t i = 0; i < count; ++i) ids[i] = static_cast<unsigned>(1500 + i);
    return ids;
}

// The submenu's items are title1, title2, ... in that order.
void ExpectNumberedInOrder(const FrameMenu& menu, const std::string& title, std::size_t& count) {
    // A missing submenu leaves the count at 0 and is no failure, because a frame may be opened
    // before the program has added its first item.
    count = 0;
    const MenuNode* submenu = menu.Submenu(title);
    if (submenu == nullptr) return;
    for (const std::string& text : ItemTexts(*submenu))
        EXPECT_EQ(text, title + std::to_string(++count)) << "in " << title;
}

TEST_F(Threads, MacroKeepsRunningWhileTheEditorStartsAnother) {
    // The first macro waits for a file that only the second one writes: unless both run at
    // the same time, it never ends and the test runs into its time limit.
    const std::string profile =
        Write("profile.rexx",
              ProfileAdding({
                  {"Tools", "Wait",
                   "/* */ do until stream('second.done', 'c', 'query exists') \\== ''; end; "
                   "call lineout 'first.txt', 'saw the second'; call lineout 'first.txt'"},
                  {"Tools", "Signal",
                   "/* */ call lineout 'second.done', 'done'; call lineout 'second.done'"},
              }));
    const HostRun run = Run({"--profile", profile, "--open", "--command", "1", "1500", "--command",
                             "1", "1501", "--wait"});
    ASSERT_EQ(run.exit_code, 0) << run.Report();
    EXPECT_EQ(Read("first.txt"), "saw the second\n");
}

TEST_F(Threads, ManyMacrosAtOnceEachGetTheirOwnFrame) {
    constexpr int FRAMES = 8;
    const std::string profile = Write(
        "profile.rexx",
        ProfileAdding(
            {{"Tools", "Record",
              "/* */ parse arg frame; file = 'out-'substr(frame, 6)'.txt'; call lineout file, frame; call lineout file"}}));
    std::vector<std::string> steps = {"--profile", profile};
    for (int i = 0; i < FRAMES; ++i) steps.push_back("--open");
    for (int i = 1; i <= FRAMES; ++i)
        steps.insert(steps.end(), {"--command", std::to_string(i), "1500"});
    steps.push_back("--wait");
    const HostRun run = Run(steps);
    ASSERT_EQ(run.exit_code, 0) << run.Report();
    for (int i = 1; i <= FRAMES; ++i) {
        const std::string handle = run.FrameHandleText(i);
        EXPECT_EQ(Read("out-" + handle + ".txt"), "?HWND" + handle + "\n") << "frame " << i;
    }
}

TEST_F(Threads, ProgramsAddingAtOnceGetDistinctIdsAndFramesSeeOnlyWholePrefixes) {
    constexpr int EACH = 150;
    const HostRun run =
        Run({"--profile-thread", Write("a.rexx", ProgramAddingMany("A", EACH)), "--profile-thread",
             Write("b.rexx", ProgramAddingMany("B", EACH)), "--open", "--print", "1", "--open",
             "--print", "2", "--open", "--print", "3", "--open-many", "20", "--wait", "--open",
             "--print", "24"});
    ASSERT_EQ(run.exit_code, 0) << run.Report();
    for (int frame : {1, 2, 3, 24}) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        const FrameMenu menu = run.Menu(frame);
        std::size_t from_a = 0;
        std::size_t from_b = 0;
        ExpectNumberedInOrder(menu, "A", from_a);
        ExpectNumberedInOrder(menu, "B", from_b);
        // Ids are handed out in list order, so whatever a frame got is the first n of them.
        EXPECT_EQ(RegistryIds(menu), IdsFrom1500(from_a + from_b));
        if (frame == 24) {
            EXPECT_EQ(from_a, static_cast<std::size_t>(EACH));
            EXPECT_EQ(from_b, static_cast<std::size_t>(EACH));
        }
    }
}

TEST_F(Threads, HookMadeWhileTheServerWindowIsBusyLosesNoFrame) {
    const HostRun run =
        Run({"--profile-thread", Write("load.rexx", ProfileAdding({{"Tools", "Run"}})),
             "--open-many", "300", "--wait", "--open", "--print", "301"});
    ASSERT_EQ(run.exit_code, 0) << run.Report();
    EXPECT_TRUE(run.HasLine("opened 300 of 300 frames")) << run.Report();
    ASSERT_NE(run.Menu(301).Submenu("Tools"), nullptr) << run.Report();
    EXPECT_EQ(ItemTexts(*run.Menu(301).Submenu("Tools")), (std::vector<std::string>{"Run"}));
    EXPECT_EQ(run.Menu(301).updates, 1);
}

TEST_F(Threads, ProgramsLoadingAtOnceHookTheServerWindowOnce) {
    std::vector<std::string> steps;
    const std::vector<std::string> titles = {"T1", "T2", "T3", "T4"};
    for (const std::string& title : titles)
        steps.insert(steps.end(),
                     {"--profile-thread", Write(title + ".rexx", ProfileAdding({{title, "x"}}))});
    steps.insert(steps.end(), {"--wait", "--open", "--print", "1"});
    const HostRun run = Run(steps);
    ASSERT_EQ(run.exit_code, 0) << run.Report();
    const FrameMenu menu = run.Menu(1);
    for (const std::string& title : titles) {
        ASSERT_EQ(menu.Submenus(title).size(), 1u) << title << "\n" << run.Report();
        EXPECT_EQ(ItemTexts(*menu.Submenu(title)), (std::vector<std::string>{"x"})) << title;
    }
    EXPECT_EQ(menu.updates, 1);
}

TEST_F(Threads, MacrosAddingItemsAtOnceGetDistinctConsecutiveIds) {
    constexpr int MACROS = 6;
    constexpr int EACH = 20;
    const std::string adder =
        "/* */ call RxFuncAdd 'LUMARExLoadFuncs', 'LUMAREX', 'LUMARExLoadFuncs'; "
        "call LUMARExLoadFuncs; parse arg frame; "
        "do i = 1 to " +
        std::to_string(EACH) +
        "; "
        "if LUMARExAddMenuItem('M', frame, '/* */') \\== 1 then exit 1; end";
    std::vector<std::string> steps = {
        "--profile", Write("profile.rexx", ProfileAdding({{"Tools", "Add", adder}}))};
    for (int i = 0; i < MACROS; ++i) steps.push_back("--open");
    for (int i = 1; i <= MACROS; ++i)
        steps.insert(steps.end(), {"--command", std::to_string(i), "1500"});
    steps.insert(steps.end(), {"--wait", "--open", "--print", std::to_string(MACROS + 1)});
    const HostRun run = Run(steps);
    ASSERT_EQ(run.exit_code, 0) << run.Report();
    const FrameMenu menu = run.Menu(MACROS + 1);
    ASSERT_NE(menu.Submenu("M"), nullptr) << run.Report();
    EXPECT_EQ(RegistryIds(menu), IdsFrom1500(1 + MACROS * EACH));
    std::multiset<std::string> by_frame;
    for (const std::string& text : ItemTexts(*menu.Submenu("M"))) by_frame.insert(text);
    for (int i = 1; i <= MACROS; ++i)
        EXPECT_EQ(by_frame.count("?HWND" + run.FrameHandleText(i)), static_cast<std::size_t>(EACH))
            << "frame " << i;
}

}  // namespace
