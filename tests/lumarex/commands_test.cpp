// SPDX-License-Identifier: MIT
// WM_COMMAND at subclassed frames: registry ids run their macro and stop there, everything
// else reaches the procedure that frame had.
#include <string>
#include <vector>

#include "host_harness.h"

namespace {

using lumarex::test::HostRun;
using lumarex::test::HostTest;
using lumarex::test::ProfileAdding;

class Commands : public HostTest {
protected:
    // Items 1500 and 1501, each with a macro that leaves a file named after it.
    std::string Profile() {
        return Write(
            "profile.rexx",
            ProfileAdding({{"Tools", "Run", "/* */ call lineout 'ran1500.txt', 'ran'"},
                           {"Tools", "Other", "/* */ call lineout 'ran1501.txt', 'ran'"}}));
    }
};

TEST_F(Commands, RegistryIdsRunTheirMacroAndOtherIdsReachTheHostsProcedure) {
    const struct {
        const char* id;
        bool reaches_host;
    } cases[] = {
        {"1500", false}, {"1501", false}, {"1499", true}, {"105", true},
        {"0", true},     {"1502", true},  {"2000", true}, {"65535", true},
    };
    std::vector<std::string> steps = {"--profile", Profile(), "--open"};
    for (const auto& c : cases) steps.insert(steps.end(), {"--command", "1", c.id});
    steps.push_back("--wait");
    const HostRun run = Run(steps);
    ASSERT_EQ(run.exit_code, 0) << run.Report();
    for (const auto& c : cases) {
        const std::string reached =
            std::string("editor procedure: command ") + c.id + " at frame 1";
        EXPECT_EQ(run.HasLine(reached), c.reaches_host) << "command " << c.id << "\n"
                                                        << run.Report();
        EXPECT_TRUE(run.HasLine(std::string("frame 1: command ") + c.id + " sent"));
    }
    EXPECT_EQ(Read("ran1500.txt"), "ran\n");
    EXPECT_EQ(Read("ran1501.txt"), "ran\n");
}

TEST_F(Commands, EachFramePassesOtherMessagesToItsOwnProcedure) {
    const HostRun run =
        Run({"--profile", Profile(), "--open", "--command", "1", "100", "--open-viewer",
             "--command", "1",       "101",    "--command", "2", "102", "--open",
             "--command", "1",       "103",    "--command", "2", "104", "--command",
             "3",         "105"});
    ASSERT_EQ(run.exit_code, 0) << run.Report();
    for (const char* line :
         {"editor procedure: command 100 at frame 1", "editor procedure: command 101 at frame 1",
          "viewer procedure: command 102 at frame 2", "editor procedure: command 103 at frame 1",
          "viewer procedure: command 104 at frame 2", "editor procedure: command 105 at frame 3"})
        EXPECT_TRUE(run.HasLine(line)) << line << "\n" << run.Report();
    EXPECT_EQ(run.CountLines("viewer procedure: command 101 at frame 1"), 0);
}

TEST_F(Commands, ItemsInMenusStillRunTheirMacrosAfterTheFunctionsAreDropped) {
    const std::string drop =
        Write("drop.rexx", std::string("/* drops */\n") + lumarex::test::LOAD_LUMAREX +
                               "call LUMARExDropFuncs\nexit 0\n");
    const HostRun run = Run(
        {"--profile", Profile(), "--open", "--profile", drop, "--command", "1", "1501", "--wait"});
    ASSERT_EQ(run.exit_code, 0) << run.Report();
    EXPECT_EQ(Read("ran1501.txt"), "ran\n");
    EXPECT_FALSE(run.HasLine("editor procedure: command 1501 at frame 1"));
}

TEST_F(Commands, UpdateAfterInsertionReachesTheHostsProcedure) {
    const HostRun run =
        Run({"--profile", Profile(), "--open", "--open-viewer", "--print", "1", "--print", "2"});
    ASSERT_EQ(run.exit_code, 0) << run.Report();
    EXPECT_EQ(run.Menu(1).updates, 1);
    EXPECT_EQ(run.Menu(2).updates, 1);
}

}  // namespace
