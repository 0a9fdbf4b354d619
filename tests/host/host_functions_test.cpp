// SPDX-License-Identifier: MIT
// The host functions (LumarQueryText and the others) called by real REXX programs inside
// lumar-host: from a profile on the host's thread and from macros on LUMAREX's threads,
// against the host's in-memory windows, whose state the host prints with --show.
#include "../lumarex/host_harness.h"

namespace {

using lumarex::test::CHECK_CALL_ROUTINE;
using lumarex::test::HostTest;
using lumarex::test::ProfileAdding;

// Each test writes its REXX programs and texts with Write, passes Run the steps in the order the
// host must take them, and then reads the finished run. Result finds what a program said behind
// RESULT and a label, while HasLine looks for a whole output line. The exit code is asserted
// first, so a host that failed ends the test with its full report.
class HostFunctions : public HostTest {};

// A profile that opens `file` as window w, then runs `body`. CheckCall evaluates its expression
// in a procedure of its own, so an expression names the window by its value: "'w'".
std::string ProfileOpening(const std::string& file, const std::string& body) {
    // The file name goes between REXX quotes as it is, so it must hold no single quote. The body
    // must end its own last line, because the routine's text is joined directly to it.
    return "w = LumarOpenFile('" + file + "')\n" + body + CHECK_CALL_ROUTINE;
}

TEST_F(HostFunctions, EachFunctionActsOnTheWindowItNames) {
    Write("notes.txt", "alpha beta\n");
    // Inside the REXX literals, "'w'" closes the string, joins the value of w and opens the string
    // again. CheckCall thus receives an expression like left("?HWND00000100", 5), which needs no
    // variable of the profile.
    Write("profile.rexx",
          ProfileOpening("notes.txt",
                         "call CheckCall 'window', 'left(\"'w'\", 5) length(\"'w'\")'\n"
                         "call CheckCall 'text', 'LumarQueryText(\"'w'\")'\n"
                         "call CheckCall 'file', 'LumarQueryFile(\"'w'\")'\n"
                         "call CheckCall 'no selection', 'LumarQuerySelection(\"'w'\")'\n"
                         "call CheckCall 'insert', 'LumarInsertText(\"'w'\", \">\")'\n"
                         "call CheckCall 'status', 'LumarSetStatus(\"'w'\", \"ready\")'\n"));
    // The selection step stands behind the profile step, so the profile still finds nothing
    // selected.
    const auto run =
        Run({"--profile", Path("profile.rexx").string(), "--select", "1", "1", "6", "--show", "1"});
    ASSERT_EQ(run.exit_code, 0) << run.Report();
    // The blank between the two calls joins their results with a space: the five characters ?HWND,
    // then the length 13, which is those five and eight hexadecimal digits.
    EXPECT_EQ(run.Result("window"), "?HWND 13");
    EXPECT_EQ(run.Result("text"), "alpha beta");  // the line's end is the line's, not the value's
    EXPECT_EQ(run.Result("file"), "notes.txt");
    EXPECT_EQ(run.Result("no selection"), "");
    EXPECT_EQ(run.Result("insert"), "0");
    EXPECT_EQ(run.Result("status"), "0");
    EXPECT_TRUE(run.HasLine("frame 1 file \"notes.txt\"")) << run.Report();
    EXPECT_TRUE(run.HasLine("frame 1 status \"ready\"")) << run.Report();
    // With nothing selected, the insertion went in at the start of the text. The line end that
    // LumarQueryText left out is still in the window; the host prints it as a backslash and an n,
    // which keeps the text on one output line.
    EXPECT_TRUE(run.HasLine("frame 1 text \">alpha beta\\n\"")) << run.Report();
}

TEST_F(HostFunctions, InsertReplacesTheSelectionAndSetTextReplacesAll) {
    Write("notes.txt", "one two three");
    // The macro receives its window's handle as its argument. It reads the selection before
    // inserting, since the insertion replaces it.
    const auto macro =
        "/* */ parse arg w; say 'RESULT selected:' LumarQuerySelection(w);"
        " call LumarInsertText w, '2'; say 'RESULT after insert:' LumarQueryText(w)";
    // '0a'x is a REXX hexadecimal string, a single line feed, so the new text has two lines.
    const auto setter = "/* */ parse arg w; call LumarSetText w, 'new' || '0a'x || 'text'";
    // The two items get the command numbers 1500 and 1501 in the order of this list, and the steps
    // below rely on that.
    Write("items.rexx", ProfileAdding({{"Tools", "Insert", macro}, {"Tools", "Set", setter}}));
    // Macros run on threads of their own, so each command is followed by --wait before --show;
    // otherwise the state could be printed while the macro is still working.
    const auto run = Run({"--profile",   Path("items.rexx").string(),
                          "--open-file", Path("notes.txt").string(),
                          "--select",    "1",
                          "4",           "7",
                          "--command",   "1",
                          "1500",        "--wait",
                          "--show",      "1",
                          "--command",   "1",
                          "1501",        "--wait",
                          "--show",      "1"});
    ASSERT_EQ(run.exit_code, 0) << run.Report();
    // Positions count from 0 and the end is not included: 4 to 7 in "one two three" is "two".
    EXPECT_EQ(run.Result("selected"), "two");
    EXPECT_EQ(run.Result("after insert"), "one 2 three");
    // The "2" went in at position 4, so the empty selection now lies just behind it, at 5.
    EXPECT_TRUE(run.HasLine("frame 1 selection 5 5")) << run.Report();
    EXPECT_TRUE(run.HasLine("frame 1 text \"new\\ntext\"")) << run.Report();
}

TEST_F(HostFunctions, CallsThatNameNoOpenWindowOrMiscountAreIncorrect) {
    Write("notes.txt", "text");
    // 00000100 is the server window: a window, but not an editor window.
    Write("profile.rexx",
          ProfileOpening(
              "notes.txt",
              "call CheckCall 'no arguments', 'LumarQueryText()'\n"
              "call CheckCall 'one too many', 'LumarQueryText(\"'w'\", 1)'\n"
              "call CheckCall 'text missing', 'LumarSetText(\"'w'\")'\n"
              "call CheckCall 'text omitted', 'LumarSetText(\"'w'\", )'\n"
              "call CheckCall 'window omitted', 'LumarSetStatus(, \"x\")'\n"
              "call CheckCall 'not a window text', 'LumarQueryFile(\"notes.txt\")'\n"
              "call CheckCall 'short handle', 'LumarQueryText(\"?HWND101\")'\n"
              "call CheckCall 'not hexadecimal', 'LumarQueryText(\"?HWND0000010g\")'\n"
              "call CheckCall 'server window', 'LumarQueryText(\"?HWND00000100\")'\n"
              "call CheckCall 'open no name', 'LumarOpenFile(\"\")'\n"
              "call CheckCall 'upper-case digits', 'LumarQueryText(translate(\"'w'\"))'\n"
              "call CheckCall 'open a folder', 'LumarOpenFile(\".\")'\n"
              "call CheckCall 'open a new file', 'LumarQueryText(LumarOpenFile(\"new.txt\"))'\n"
              "call CheckCall 'its name', 'LumarQueryFile(LumarOpenFile(\"new.txt\"))'\n"));
    const auto run = Run({"--profile", Path("profile.rexx").string()});
    ASSERT_EQ(run.exit_code, 0) << run.Report();
    // Error 40 is REXX's "Incorrect call to routine". These ten labels cover wrong argument
    // counts, omitted arguments, malformed handles, a window that is no editor and an empty file
    // name; the remaining labels are calls that must succeed.
    for (const char* label :
         {"no arguments", "one too many", "text missing", "text omitted", "window omitted",
          "not a window text", "short handle", "not hexadecimal", "server window", "open no name"})
        EXPECT_EQ(run.Result(label), "error 40") << label << "\n" << run.Report();
    // translate with one argument converts to upper case, and the handle must still name its
    // window afterwards.
    EXPECT_EQ(run.Result("upper-case digits"), "text");
    // A folder cannot be opened as a file, but that is reported by an empty handle and not by a
    // syntax error.
    EXPECT_EQ(run.Result("open a folder"), "");
    // A name with no file behind it opens an empty window, which keeps that name.
    EXPECT_EQ(run.Result("open a new file"), "");
    EXPECT_EQ(run.Result("its name"), "new.txt");
}

// The macro waits for its window to go, then finds that its calls are incorrect; the host
// goes on working.
TEST_F(HostFunctions, WindowClosedWhileItsMacroRunsMakesItsCallsIncorrect) {
    // Each pass writes to the window until the call raises the syntax condition, which jumps to
    // the label with the error number in rc. The 60 seconds, counted from time('R'), keep a window
    // that never closes from hanging the test, and exit keeps that path from running on into the
    // label.
    const auto macro =
        "/* */ parse arg w; signal on syntax; call time 'R';"
        " do while time('E') < 60; call LumarSetText w, 'still open'; end;"
        " say 'RESULT macro: window stayed open'; exit;"
        " syntax: say 'RESULT macro: error' rc";
    Write("items.rexx", ProfileAdding({{"Tools", "Poll", macro}}));
    // Each --close directly follows its --command, with no --wait between them, because the macro
    // ends early only once its window is gone. The second round shows that the host still starts
    // macros after the first one failed.
    const auto run =
        Run({"--profile", Path("items.rexx").string(), "--open", "--open", "--command", "1", "1500",
             "--close", "1", "--wait", "--command", "2", "1500", "--close", "2", "--wait"});
    ASSERT_EQ(run.exit_code, 0) << run.Report();
    EXPECT_EQ(run.CountLines("RESULT macro: error 40"), 2) << run.Report();
}

}  // namespace
