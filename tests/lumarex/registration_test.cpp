// SPDX-License-Identifier: MIT
// The three REXX functions through the interpreter: results, incorrect calls (error 40), ids,
// dropping and loading again, and the hook attempt that every call makes.
#include <string>
#include <vector>

#include "host_harness.h"

namespace {

using lumarex::test::CHECK_CALL_ROUTINE;
using lumarex::test::HostRun;
using lumarex::test::HostTest;

class Registration : public HostTest {};
using lumarex::test::ItemTexts;
using lumarex::test::LOAD_LUMAREX;
using lumarex::test::ProfileAdding;
using Texts = std::vector<std::string>;

// One expression to evaluate and the value it must give. The label is the key under which the
// result is found again, so labels must differ within one run.
struct Call {
    const char* label;
    // Handed to CheckCall as a string and evaluated there, so an incorrect call gives "error 40"
    // as its result and the calls after it still run.
    const char* expression;
    const char* result;  // what CheckCall prints
};

std::string ProfileChecking(const std::vector<Call>& calls, const char* start = LOAD_LUMAREX) {
    std::string profile = "/* checks calls */\n";
    profile += start;
    for (const Call& call : calls)
        profile += "call CheckCall " + lumarex::test::RexxLiteral(call.label) + ", " +
                   lumarex::test::RexxLiteral(call.expression) + "\n";
    return profile + CHECK_CALL_ROUTINE;
}

// Returns void because ASSERT needs it. A missing result leaves only this helper, and the calling
// test carries on with its menu checks.
void ExpectResults(const HostRun& run, const std::vector<Call>& calls) {
    for (const Call& call : calls) {
        // Kept apart from its value, since "nothing was printed" and "the empty string was
        // printed" are different outcomes: LUMARExLoadFuncs() is expected to answer "".
        const auto result = run.Result(call.label);
        ASSERT_TRUE(result.has_value()) << call.label << "\n" << run.Report();
        EXPECT_EQ(*result, call.result) << call.label;
    }
}

// Incorrect calls of LUMARExAddMenuItem; none of them may register anything.
const std::vector<Call> INCORRECT_ADDS = {
    {"no arguments", "LUMARExAddMenuItem()", "error 40"},
    {"two arguments", "LUMARExAddMenuItem('Tools', 'x')", "error 40"},
    {"five arguments", "LUMARExAddMenuItem('Tools', 'x', '/* */', '4', '5')", "error 40"},
    {"omitted title", "LUMARExAddMenuItem(, 'x', '/* */')", "error 40"},
    {"empty title", "LUMARExAddMenuItem('', 'x', '/* */')", "error 40"},
    {"omitted text", "LUMARExAddMenuItem('Tools', , '/* */')", "error 40"},
    {"empty text", "LUMARExAddMenuItem('Tools', '', '/* */')", "error 40"},
    {"omitted macro", "LUMARExAddMenuItem('Tools', 'x', , 'four')", "error 40"},
    {"empty macro", "LUMARExAddMenuItem('Tools', 'x', '')", "error 40"},
    {"title only a NUL", "LUMARExAddMenuItem('00'x, 'x', '/* */')", "error 40"},
    {"text only a NUL", "LUMARExAddMenuItem('Tools', '00'x, '/* */')", "error 40"},
    {"macro only a NUL", "LUMARExAddMenuItem('Tools', 'x', '00'x)", "error 40"},
    {"title empty before its NUL", "LUMARExAddMenuItem('00'x'Tools', 'x', '/* */')", "error 40"},
};

TEST_F(Registration, IncorrectCallsAnswer40AndRegisterNothing) {
    std::vector<Call> calls = INCORRECT_ADDS;
    calls.insert(
        calls.end(),
        {
            {"empty fourth", "LUMARExAddMenuItem('Tools', 'a', '/* */', '')", "1"},
            {"any fourth", "LUMARExAddMenuItem('Tools', 'b', '/* */', 'anything at all')", "1"},
            {"omitted fourth", "LUMARExAddMenuItem('Tools', 'c', '/* */', )", "1"},
            {"three arguments", "LUMARExAddMenuItem('Tools', 'd', 'macro.rexx')", "1"},
        });
    const HostRun run =
        Run({"--profile", Write("checks.rexx", ProfileChecking(calls)), "--open", "--print", "1"});
    ASSERT_EQ(run.exit_code, 0) << run.Report();
    ExpectResults(run, calls);
    const lumarex::test::FrameMenu menu = run.Menu(1);
    const auto* tools = menu.Submenu("Tools");
    ASSERT_NE(tools, nullptr) << run.Report();
    EXPECT_EQ(ItemTexts(*tools), (Texts{"a", "b", "c", "d"}));
    EXPECT_EQ(tools->items.front().id, 1500u) << "incorrect calls used up no id";
    EXPECT_EQ(tools->items.back().id, 1503u);
}

TEST_F(Registration, LoadAndDropTakeNoArgumentsAndAnswerTheEmptyString) {
    const std::vector<Call> calls = {
        {"load with an argument", "LUMARExLoadFuncs('x')", "error 40"},
        {"load with an empty argument", "LUMARExLoadFuncs('')", "error 40"},
        {"load", "LUMARExLoadFuncs()", ""},
        {"drop with an argument", "LUMARExDropFuncs('x')", "error 40"},
        {"add still there after a refused drop", "RxFuncQuery('LUMARExAddMenuItem')", "0"},
        {"drop", "LUMARExDropFuncs()", ""},
        {"add gone after the drop", "RxFuncQuery('LUMARExAddMenuItem')", "1"},
        {"load gone after the drop", "RxFuncQuery('LUMARExLoadFuncs')", "1"},
        {"drop gone after the drop", "RxFuncQuery('LUMARExDropFuncs')", "1"},
    };
    const HostRun run = Run({"--profile", Write("checks.rexx", ProfileChecking(calls))});
    ASSERT_EQ(run.exit_code, 0) << run.Report();
    ExpectResults(run, calls);
}

TEST_F(Registration, IdsContinueAfterDropAndReloadAndItemsStayRegistered) {
    const std::vector<Call> calls = {
        {"before the drop", "LUMARExAddMenuItem('Tools', 'Before', '/* */')", "1"},
        {"drop", "LUMARExDropFuncs()", ""},
        {"register again", "RxFuncAdd('LUMARExLoadFuncs', 'LUMAREX', 'LUMARExLoadFuncs')", "0"},
        {"load again", "LUMARExLoadFuncs()", ""},
        {"after the reload", "LUMARExAddMenuItem('Tools', 'After', '/* */')", "1"},
    };
    const std::string drop_later =
        std::string("/* drops only */\n") + LOAD_LUMAREX + "call LUMARExDropFuncs\nexit 0\n";
    const HostRun run =
        Run({"--profile", Write("checks.rexx", ProfileChecking(calls)), "--open", "--profile",
             Write("drop.rexx", drop_later), "--open", "--print", "1", "--print", "2"});
    ASSERT_EQ(run.exit_code, 0) << run.Report();
    ExpectResults(run, calls);
    for (int frame : {1, 2}) {
        const lumarex::test::FrameMenu menu = run.Menu(frame);
        const auto* tools = menu.Submenu("Tools");
        ASSERT_NE(tools, nullptr) << "frame " << frame << "\n" << run.Report();
        ASSERT_EQ(ItemTexts(*tools), (Texts{"Before", "After"}));
        EXPECT_EQ(tools->items[0].id, 1500u);
        EXPECT_EQ(tools->items[1].id, 1501u);
    }
}

// The library is loaded before the host has a server window, then the server window is made
// and one more call is made: only the hook attempt of that call can bring the item registered
// earlier into the second frame.
TEST_F(Registration, EveryAddCallAttemptsTheHookEvenAnIncorrectOne) {
    const std::string early = Write("early.rexx", ProfileAdding({{"Tools", "Early"}}));
    std::vector<Call> cases = INCORRECT_ADDS;
    cases.push_back({"correct call", "LUMARExAddMenuItem('Extras', 'Late', '/* */')", "1"});
    for (const Call& call : cases) {
        SCOPED_TRACE(call.label);
        const std::string start =
            "call RxFuncAdd 'LUMARExAddMenuItem', 'LUMAREX', 'LUMARExAddMenuItem'\n";
        const HostRun run = Run({"--profile", early, "--server", "--open", "--profile",
                                 Write("later.rexx", ProfileChecking({call}, start.c_str())),
                                 "--open", "--print", "1", "--print", "2"});
        ASSERT_EQ(run.exit_code, 0) << run.Report();
        ExpectResults(run, {call});
        EXPECT_EQ(run.Menu(1).Submenu("Tools"), nullptr) << "not hooked yet when frame 1 opened";
        const lumarex::test::FrameMenu menu = run.Menu(2);
        const auto* tools = menu.Submenu("Tools");
        ASSERT_NE(tools, nullptr) << run.Report();
        EXPECT_EQ(ItemTexts(*tools), (Texts{"Early"}));
    }
}

TEST_F(Registration, NoCallAfterTheServerWindowExistsMeansNoHook) {
    const HostRun run = Run({"--profile", Write("early.rexx", ProfileAdding({{"Tools", "Early"}})),
                             "--server", "--open", "--print", "1"});
    ASSERT_EQ(run.exit_code, 0) << run.Report();
    EXPECT_EQ(run.Menu(1).Submenu("Tools"), nullptr);
    EXPECT_EQ(run.Menu(1).updates, 0);
}

TEST_F(Registration, ServerWindowClassIsMatchedRegardlessOfAsciiCaseOnly) {
    const struct {
        const char* class_name;
        bool hooked;
    } cases[] = {
        {"LUMAR_SERVER", true},   {"lumar_server", true}, {"Lumar_Server", true},
        {"LUMAR_SERVER2", false}, {"LUMAR_SERVE", false}, {"LUMAR SERVER", false},
    };
    const std::string profile = Write("profile.rexx", ProfileAdding({{"Tools", "Run"}}));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.class_name);
        const HostRun run =
            Run({"--server-class", c.class_name, "--profile", profile, "--open", "--print", "1"});
        ASSERT_EQ(run.exit_code, 0) << run.Report();
        EXPECT_EQ(run.Menu(1).Submenu("Tools") != nullptr, c.hooked) << run.Report();
    }
}

}  // namespace
