// SPDX-License-Identifier: MIT
// Macros through the interpreter: held in storage or in a file, their one argument (the
// frame's handle as "?HWND" and 8 hexadecimal digits), and what counts as which.
#include <string>
#include <vector>

#include "host_harness.h"

namespace {

using lumarex::test::HostRun;
using lumarex::test::HostTest;
using lumarex::test::ProfileAdding;

// Writes its argument count, its argument and the argument's length, each on a line, to the
// file named.
std::string RecordingSource(const std::string& file) {
    return "/* records its argument */ parse arg frame; "
           "call lineout '" +
           file +
           "', arg(); "
           "call lineout '" +
           file +
           "', frame; "
           "call lineout '" +
           file +
           "', length(frame); "
           "call lineout '" +
           file + "'";
}

class Macros : public HostTest {};

TEST_F(Macros, MacroInStorageGetsTheFrameHandleAsItsOneArgument) {
    const std::string profile =
        Write("profile.rexx", ProfileAdding({{"Tools", "Record", RecordingSource("arg.txt")}}));
    const HostRun run =
        Run({"--profile", profile, "--open", "--open", "--command", "2", "1500", "--wait"});
    ASSERT_EQ(run.exit_code, 0) << run.Report();
    const std::string handle = run.FrameHandleText(2);
    ASSERT_EQ(handle.size(), 8u) << run.Report();
    EXPECT_EQ(Read("arg.txt"), "1\n?HWND" + handle + "\n13\n");
}

TEST_F(Macros, MacroInAFileGetsTheFrameHandleAsItsOneArgument) {
    const std::string macro = Write("record.rexx", RecordingSource("file-arg.txt"));
    const std::string profile = Write("profile.rexx", ProfileAdding({{"Tools", "Record", macro}}));
    const HostRun run = Run({"--profile", profile, "--open", "--command", "1", "1500", "--wait"});
    ASSERT_EQ(run.exit_code, 0) << run.Report();
    EXPECT_EQ(Read("file-arg.txt"), "1\n?HWND" + run.FrameHandleText(1) + "\n13\n");
}

TEST_F(Macros, HandleIsWrittenWithLeadingZerosAndLowerCaseDigits) {
    // Record the argument of the first of six frames whose handle has a hexadecimal letter.
    const std::string profile =
        Write("profile.rexx", ProfileAdding({{"Tools", "Record", RecordingSource("arg.txt")}}));
    std::vector<std::string> steps = {"--profile", profile};
    for (int i = 0; i < 6; ++i) steps.push_back("--open");
    const HostRun opened = Run(steps);
    ASSERT_EQ(opened.exit_code, 0) << opened.Report();
    int chosen = 0;
    for (int frame = 1; frame <= 6 && chosen == 0; ++frame)
        if (opened.FrameHandleText(frame).find_first_of("abcdef") != std::string::npos)
            chosen = frame;
    ASSERT_NE(chosen, 0) << "no handle with a letter among\n" << opened.Report();

    steps.insert(steps.end(), {"--command", std::to_string(chosen), "1500", "--wait"});
    const HostRun run = Run(steps);
    ASSERT_EQ(run.exit_code, 0) << run.Report();
    const std::string handle = run.FrameHandleText(chosen);
    ASSERT_EQ(handle, opened.FrameHandleText(chosen))
        << "the host numbers its windows the same each run";
    EXPECT_EQ(handle.substr(0, 5), "00000");
    EXPECT_EQ(handle.find_first_of("ABCDEF"), std::string::npos) << handle;
    EXPECT_EQ(Read("arg.txt"), "1\n?HWND" + handle + "\n13\n");
}

// Only a text that begins with "/*" is source; anything else names a program file, even
// when a comment follows a blank. None of these files exist, so nothing may run.
TEST_F(Macros, OnlyATextStartingWithACommentIsSource) {
    const struct {
        const char* macro;
        bool runs;
    } cases[] = {
        {"/* */ call lineout 'ran.txt', 'source'", true},
        {" /* */ call lineout 'ran.txt', 'source'", false},
        {"\t/* */ call lineout 'ran.txt', 'source'", false},
        {"call lineout 'ran.txt', 'source'", false},
        {"/ * */ call lineout 'ran.txt', 'source'", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.macro);
        std::filesystem::remove(Path("ran.txt"));
        const std::string profile =
            Write("profile.rexx", ProfileAdding({{"Tools", "Run", c.macro}}));
        const HostRun run =
            Run({"--profile", profile, "--open", "--command", "1", "1500", "--wait"});
        ASSERT_EQ(run.exit_code, 0) << run.Report();
        EXPECT_EQ(Exists("ran.txt"), c.runs);
    }
}

TEST_F(Macros, FailingMacrosLeaveTheEditorWorking) {
    const std::string profile =
        Write("profile.rexx", ProfileAdding({
                                  {"Tools", "Syntax error", "/* */ x = ("},
                                  {"Tools", "Missing file", Path("no-such-macro.rexx").string()},
                                  {"Tools", "Returns a result", "/* */ return copies('r', 5000)"},
                                  {"Tools", "Exits", "/* */ exit 3"},
                                  {"Tools", "Works", "/* */ call lineout 'works.txt', 'yes'"},
                              }));
    const HostRun run = Run({"--profile", profile,  "--open", "--command", "1",         "1500",
                             "--command", "1",      "1501",   "--command", "1",         "1502",
                             "--command", "1",      "1503",   "--wait",    "--command", "1",
                             "1504",      "--wait", "--open", "--print",   "2"});
    ASSERT_EQ(run.exit_code, 0) << run.Report();
    EXPECT_EQ(Read("works.txt"), "yes\n");
    ASSERT_NE(run.Menu(2).Submenu("Tools"), nullptr);
    EXPECT_EQ(run.Menu(2).Submenu("Tools")->items.size(), 5u);
    EXPECT_EQ(run.errors.find("lumarex:"), run.errors.rfind("lumarex:"))
        << "one line, for the missing file only\n"
        << run.errors;
}

// The interpreter says nothing when a program file cannot be read, so the library does: one
// line naming the item and the file, each time the item is chosen.
TEST_F(Macros, MacroWhoseFileCannotBeReadIsReportedNamingTheItemAndTheFile) {
    const std::string missing = Path("no-such-macro.rexx").string();
    const std::string profile =
        Write("profile.rexx",
              ProfileAdding({{"Tools", "Stamp", missing}, {"Tools", "Fails", "/* */ x = ("}}));
    const HostRun run =
        Run({"--profile", profile, "--open", "--command", "1", "1500", "--wait", "--command", "1",
             "1501", "--wait", "--command", "1", "1500", "--wait"});
    ASSERT_EQ(run.exit_code, 0) << run.Report();
    const std::string line = "lumarex: menu item \"Stamp\": cannot run " + missing +
                             ": program not found or not readable\n";
    std::size_t reports = 0;
    for (std::size_t at = run.errors.find(line); at != std::string::npos;
         at = run.errors.find(line, at + 1))
        ++reports;
    EXPECT_EQ(reports, 2u) << run.errors;
    EXPECT_EQ(run.errors.find("lumarex: menu item \"Fails\""), std::string::npos)
        << "a program that ran is the interpreter's to report\n"
        << run.errors;
}

TEST_F(Macros, MacroRunsAgainEachTimeItsItemIsChosen) {
    const std::string profile =
        Write("profile.rexx",
              ProfileAdding({{"Tools", "Count",
                              "/* */ call lineout 'count.txt', 'run'; call lineout 'count.txt'"}}));
    const HostRun run =
        Run({"--profile", profile, "--open", "--command", "1", "1500", "--wait", "--command", "1",
             "1500", "--wait", "--command", "1", "1500", "--wait"});
    ASSERT_EQ(run.exit_code, 0) << run.Report();
    EXPECT_EQ(Read("count.txt"), "run\nrun\nrun\n");
}

// A macro runs on a thread of its own, where the interpreter alone would not know the names
// that a profile on the host's thread loaded; a drop in one macro takes them from later ones.
TEST_F(Macros, MacrosSeeTheLoadedFunctionsWithoutLoadingThemUntilTheyAreDropped) {
    const std::string adds =
        "/* */ if RxFuncQuery('LUMARExAddMenuItem') then r = 'gone'; "
        "else r = LUMARExAddMenuItem('Extras', 'From a macro', '/* */'); "
        "call lineout 'added.txt', r; call lineout 'added.txt'";
    const std::string profile = Write(
        "profile.rexx",
        ProfileAdding({{"Tools", "Add", adds}, {"Tools", "Drop", "/* */ call LUMARExDropFuncs"}}));
    const HostRun run = Run({"--profile", profile, "--open", "--command", "1", "1500", "--wait",
                             "--open", "--command", "1", "1501", "--wait", "--command", "1", "1500",
                             "--wait", "--print", "2"});
    ASSERT_EQ(run.exit_code, 0) << run.Report();
    EXPECT_EQ(Read("added.txt"), "1\ngone\n") << run.Report();
    const lumarex::test::FrameMenu menu = run.Menu(2);
    const auto* extras = menu.Submenu("Extras");
    ASSERT_NE(extras, nullptr) << run.Report();
    EXPECT_EQ(lumarex::test::ItemTexts(*extras), (std::vector<std::string>{"From a macro"}));
}

}  // namespace

namespace {

using lumarex::test::HostRun;
using lumarex::test::HostTest;
using lumarex::test::ProfileAdding;

class MacroOutput : public HostTest {};

// What a macro writes, and what the interpreter and LUMAREX write about it, reaches the frame
// it was chosen at, naming the item; the standard streams still get it all.
TEST_F(MacroOutput, LinesReachTheFrameNamingTheItemAndStillGoToTheStandardStreams) {
    const std::string missing = Path("no-such-macro.rexx").string();
    const std::string profile =
        Write("profile.rexx", ProfileAdding({
                                  {"Tools", "Says", "/* */ say 'hello'; say 'world'"},
                                  {"Tools", "Does not parse", "/* */ say 'never' +"},
                                  {"Tools", "Fails running", "/* */ say 'before'; x = 1 + 'a'"},
                                  {"Extras", "Missing", missing},
                              }));
    const HostRun run =
        Run({"--profile", profile,  "--open",    "--open",    "--output", "--command", "2",
             "1500",      "--wait", "--command", "2",         "1501",     "--wait",    "--command",
             "2",         "1502",   "--wait",    "--command", "2",        "1503",      "--wait"});
    ASSERT_EQ(run.exit_code, 0) << run.Report();
    for (
        const char* line : {
            "frame 2 output from \"Tools\" \"Says\": hello",
            "frame 2 output from \"Tools\" \"Says\": world",
            "frame 2 error from \"Tools\" \"Does not parse\": Error 64 running \"LUMAREX\": [Syntax error while parsing]",
            "frame 2 output from \"Tools\" \"Fails running\": before",
            "frame 2 error from \"Tools\" \"Fails running\": Error 41 running \"LUMAREX\", line 1: Bad arithmetic conversion",
        })
        EXPECT_EQ(run.CountLines(line), 1) << line << "\n" << run.Report();
    EXPECT_TRUE(run.HasLine("frame 2 error from \"Extras\" \"Missing\": cannot run " + missing +
                            ": program not found or not readable"))
        << run.Report();
    for (const char* said : {"hello", "world", "before"}) EXPECT_TRUE(run.HasLine(said)) << said;
    for (const char* error :
         {"Error 64 running \"LUMAREX\"", "Error 41 running \"LUMAREX\", line 1"})
        EXPECT_NE(run.errors.find(error), std::string::npos) << error << "\n" << run.errors;
    for (const std::string& line : run.lines)
        EXPECT_EQ(line.find("frame 1 "), std::string::npos) << line;
}

// A profile's lines, its syntax error among them, are reported naming the profile.
TEST_F(MacroOutput, ProfileLinesAndItsSyntaxErrorNameTheProfile) {
    const std::string good = Write("good.rexx", "say 'profile speaks'\n");
    const std::string bad = Write("bad.rexx", "say 'first'\n/* a line */\nx = (\n");
    const HostRun run = Run({"--output", "--profile", good, "--profile", bad});
    EXPECT_EQ(run.exit_code, 1) << run.Report();
    EXPECT_TRUE(run.HasLine("profile " + good + " output: profile speaks")) << run.Report();
    EXPECT_TRUE(run.HasLine("profile " + bad + " error: Error 36 running \"" + bad +
                            "\", line 3: Unmatched \"(\" in expression"))
        << run.Report();
    EXPECT_FALSE(run.HasLine("profile " + bad + " output: first"))
        << "a program that does not parse never runs";
}

// Stop at a frame halts the macros chosen there and no others: each ends with the HALT
// condition, which a macro may trap.
TEST_F(MacroOutput, StopHaltsTheFramesRunningMacrosWithTheHaltCondition) {
    const std::string profile = Write(
        "profile.rexx",
        ProfileAdding({
            {"Tools", "Loop", "/* */ do forever; nop; end"},
            {"Tools", "Trapping loop",
             "/* */ signal on halt; say 'trapping'; do forever; x = 1; end; "
             "halt: call lineout 'trapped.txt', condition('C'); call lineout 'trapped.txt'; exit 2"},
        }));
    const HostRun run = Run({"--profile",
                             profile,
                             "--open",
                             "--open",
                             "--output",
                             "--command",
                             "1",
                             "1500",
                             "--command",
                             "1",
                             "1501",
                             "--command",
                             "2",
                             "1500",
                             "--wait-running",
                             "1",
                             "2",
                             "--wait-said",
                             "1",
                             "trapping",
                             "--wait-running",
                             "2",
                             "1",
                             "--stop",
                             "1",
                             "--wait-running",
                             "1",
                             "0",
                             "--wait-running",
                             "2",
                             "1",
                             "--stop",
                             "2",
                             "--wait",
                             "--stop",
                             "1"});
    ASSERT_EQ(run.exit_code, 0) << run.Report();
    EXPECT_TRUE(run.HasLine("frame 1: 2 macros asked to halt")) << run.Report();
    EXPECT_TRUE(run.HasLine("frame 2: 1 macros asked to halt")) << run.Report();
    EXPECT_TRUE(run.HasLine("frame 1: 0 macros asked to halt")) << "nothing left to halt\n"
                                                                << run.Report();
    EXPECT_EQ(Read("trapped.txt"), "HALT\n");
    // "..., line 1: Program interrupted", or without the line when the halt came before the
    // macro's first clause.
    for (int frame : {1, 2}) {
        const std::string start = "frame " + std::to_string(frame) +
                                  " error from \"Tools\" \"Loop\": Error 4 running \"LUMAREX\"";
        int halts = 0;
        for (const std::string& line : run.lines)
            if (line.starts_with(start) && line.ends_with(": Program interrupted")) ++halts;
        EXPECT_EQ(halts, 1) << run.Report();
    }
    EXPECT_EQ(run.CountLines("frame 1 macros running: 0"), 1) << run.Report();
}

}  // namespace
