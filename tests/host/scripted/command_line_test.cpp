// SPDX-License-Identifier: MIT
// lumar-host's command line: help, misuse, and profiles that are not there or are named
// without a folder.
#include "../../lumarex/host_harness.h"

namespace {

using lumarex::test::HostTest;

// The tests tell success from misuse by exit code and stream: 0 with the text in the output lines,
// or 2 with the message in errors.
class CommandLine : public HostTest {};

TEST_F(CommandLine, HelpPrintsTheUsageOnStandardOutputAndSucceeds) {
    const auto run = Run({"--help"});
    EXPECT_EQ(run.exit_code, 0) << run.Report();
    // This must stop the test when there is no output, because lines[0] below would then read past
    // the end.
    ASSERT_FALSE(run.lines.empty()) << run.Report();
    EXPECT_EQ(run.lines[0], "usage: lumar-host STEP...");
    EXPECT_TRUE(run.HasLine("  --profile        FILE   run the REXX program FILE on this thread"))
        << run.Report();
    EXPECT_EQ(run.errors, "");
}

TEST_F(CommandLine, MisuseIsRefusedWithTheUsage) {
    // The cases are no step at all, an unknown option, an option without its value, and --help
    // behind another step. Only the first list spells out its type; the bare braces after it give
    // the compiler nothing to deduce one from.
    for (const std::vector<std::string>& steps :
         {std::vector<std::string>{}, {"--bogus"}, {"--profile"}, {"--open", "--help"}}) {
        const auto run = Run(steps);
        EXPECT_EQ(run.exit_code, 2) << run.Report();
        EXPECT_NE(run.errors.find("usage: lumar-host STEP..."), std::string::npos) << run.Report();
    }
}

TEST_F(CommandLine, MissingProfileIsAnErrorBeforeAnyStepRuns) {
    for (const char* step : {"--profile", "--profile-thread"}) {
        // The note stands before the bad step. If it is not printed, the host looked for the file
        // before it ran the first step.
        const auto run = Run({"--note", "started", step, "no-such-profile.rexx"});
        EXPECT_EQ(run.exit_code, 2) << run.Report();
        EXPECT_EQ(run.errors,
                  std::string("lumar-host: ") + step + " no-such-profile.rexx: no such file\n");
        EXPECT_FALSE(run.HasLine("started")) << run.Report();
    }
}

TEST_F(CommandLine, ProfileNamedWithoutAFolderIsFoundInTheCurrentFolder) {
    Write("bare.rexx", "say 'bare profile ran'\nexit 0\n");
    // The name has no folder part, so it can be found only if the host runs in the folder that
    // Write fills.
    const auto run = Run({"--profile", "bare.rexx"});
    EXPECT_EQ(run.exit_code, 0) << run.Report();
    EXPECT_TRUE(run.HasLine("bare profile ran")) << run.Report();
    // This 0 is the value of the program's own exit instruction, reported apart from the host's
    // exit code.
    EXPECT_TRUE(run.HasLine("profile bare.rexx returned 0")) << run.Report();
}

}  // namespace
