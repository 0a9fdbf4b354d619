// SPDX-License-Identifier: MIT
// Scratch directories, host runs through the shell, and the parsers for the host's report.
#include "host_harness.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace lumarex::test {

namespace {

// Between single quotes the shell takes every character literally except the quote itself, so a
// quote closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string ShellQuoted(std::string_view text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

// A file that cannot be opened reads as an empty string. Where the difference matters, check that
// the file exists first, as HostTest::Read does.
std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A final newline adds no empty line, but blank lines inside the text are kept: "a\n\nb\n" gives
// "a", "" and "b".
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// "    item 101 "~New"" at depth 2 (two blanks per level).
bool ParseMenuLine(const std::string& line, std::size_t& depth, MenuNode& node) {
    const std::size_t indent = line.find_first_not_of(' ');
    // Rejects unindented lines, blank lines and odd indents. The host's other output starts in the
    // first column and is dropped here.
    if (indent == 0 || indent == std::string::npos || indent % 2 != 0) return false;
    depth = indent / 2;
    std::istringstream in(line.substr(indent));
    in >> node.kind >> node.id;
    if (!in) return false;
    if (node.kind == "separator") return true;
    const std::size_t open = line.find('"', indent);
    // Searching from the end keeps quotes that belong to the item's text. With a single quote on
    // the line both searches find the same place, and the line is rejected.
    const std::size_t close = line.rfind('"');
    if (open == std::string::npos || close <= open) return false;
    node.text = line.substr(open + 1, close - open - 1);
    return node.kind == "item" || node.kind == "submenu";
}

// Walks depth first, so ids come out in display order. A submenu contributes the ids below it but
// not its own.
void CollectIds(const std::vector<MenuNode>& nodes, std::vector<unsigned>& ids) {
    for (const MenuNode& node : nodes) {
        if (node.kind == "submenu")
            CollectIds(node.items, ids);
        else
            ids.push_back(node.id);
    }
}

}  // namespace

std::vector<std::string> FrameMenu::Titles() const {
    std::vector<std::string> titles;
    for (const MenuNode& node : bar) titles.push_back(node.text);
    return titles;
}

const MenuNode* FrameMenu::Submenu(std::string_view title) const {
    const auto all = Submenus(title);
    return all.empty() ? nullptr : all.front();
}

// The pointers lead into this object's bar, so the FrameMenu must outlive them. A plain item with
// the same text is left out.
std::vector<const MenuNode*> FrameMenu::Submenus(std::string_view title) const {
    std::vector<const MenuNode*> found;
    for (const MenuNode& node : bar)
        if (node.kind == "submenu" && node.text == title) found.push_back(&node);
    return found;
}

std::vector<unsigned> FrameMenu::ItemIds() const {
    std::vector<unsigned> ids;
    CollectIds(bar, ids);
    return ids;
}

std::vector<std::string> ItemTexts(const MenuNode& submenu) {
    std::vector<std::string> texts;
    for (const MenuNode& node : submenu.items)
        texts.push_back(node.kind == "separator" ? "-" : node.text);
    return texts;
}

bool HostRun::HasLine(std::string_view line) const { return CountLines(line) > 0; }

int HostRun::CountLines(std::string_view line) const {
    int count = 0;
    for (const std::string& each : lines)
        if (each == line) ++count;
    return count;
}

FrameMenu HostRun::Menu(int frame) const {
    const std::string prefix = "frame " + std::to_string(frame);
    const std::string with_bar = prefix + " menu bar:";
    const std::string without_bar = prefix + " has no menu bar";
    const std::string updates = prefix + " menu updates: ";
    std::size_t start = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == with_bar || lines[i] == without_bar) start = i;
    FrameMenu menu;
    if (start == lines.size()) return menu;
    menu.has_menu_bar = lines[start] == with_bar;
    std::vector<std::vector<MenuNode>*> levels{&menu.bar};
    for (std::size_t i = start + 1; i < lines.size(); ++i) {
        if (StartsWith(lines[i], updates)) {
            menu.updates = std::atoi(lines[i].c_str() + updates.size());
            break;
        }
        std::size_t depth = 0;
        MenuNode node;
        // Lines from other threads (a profile's report) may come in between; they have no indent.
        if (!ParseMenuLine(lines[i], depth, node) || depth > levels.size()) continue;
        levels.resize(depth);
        levels[depth - 1]->push_back(std::move(node));
        MenuNode& added = levels[depth - 1]->back();
        if (added.kind == "submenu") levels.push_back(&added.items);
    }
    return menu;
}

// Takes the first matching line, and returns an empty string when the frame was not opened.
std::string HostRun::FrameHandleText(int frame) const {
    const std::string prefix = "frame " + std::to_string(frame) + ": hwnd ";
    for (const std::string& line : lines)
        if (StartsWith(line, prefix)) return line.substr(prefix.size());
    return {};
}

// No value means the label was never printed, which differs from an empty value. A failed call
// comes back as text such as "error 40".
std::optional<std::string> HostRun::Result(std::string_view label) const {
    const std::string prefix = "RESULT " + std::string(label) + ": ";
    for (const std::string& line : lines)
        if (StartsWith(line, prefix)) return line.substr(prefix.size());
    return std::nullopt;
}

std::string HostRun::Report() const {
    std::string report = "exit code " + std::to_string(exit_code) + "\n--- output\n";
    for (const std::string& line : lines) report += line + "\n";
    return report + "--- errors\n" + errors;
}

std::string RexxLiteral(std::string_view text) {
    std::string literal = "'";
    for (char c : text) {
        literal += c;
        if (c == '\'') literal += c;
    }
    return literal + "'";
}

// Ends with a newline so that more statements can follow directly. It does not start with a
// comment, so a program built from it puts its own comment first.
const char* const LOAD_LUMAREX =
    "call RxFuncAdd 'LUMARExLoadFuncs', 'LUMAREX', 'LUMARExLoadFuncs'\n"
    "call LUMARExLoadFuncs\n";

// The leading exit keeps the profile from running on into the routine, so calls to CheckCall must
// stand before this text. PROCEDURE hides the profile's variables from the expression. On a SYNTAX
// condition control jumps to the second label while still inside the call, so its return goes back
// to the caller.
const char* const CHECK_CALL_ROUTINE =
    "exit 0\n"
    "CheckCall: procedure\n"
    "  parse arg label, expression\n"
    "  signal on syntax name CheckCallIncorrect\n"
    "  interpret 'value = ' expression\n"
    "  say 'RESULT' label':' value\n"
    "  return\n"
    "CheckCallIncorrect:\n"
    "  say 'RESULT' label': error' rc\n"
    "  return\n";

std::string ProfileAdding(const std::vector<Item>& items) {
    std::string profile = "/* registers menu items */\n";
    profile += LOAD_LUMAREX;
    for (const Item& item : items)
        profile += "if LUMARExAddMenuItem(" + RexxLiteral(item.title) + ", " +
                   RexxLiteral(item.text) + ", " + RexxLiteral(item.macro) +
                   ") \\== '1' then exit 1\n";
    return profile + "exit 0\n";
}

void HostTest::SetUp() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name)
        if (c == '/') c = '_';  // parameterised tests have slashes in their names
    scratch_ = std::filesystem::path(LUMAR_SCRATCH_ROOT) / name;
    // Cleared before the test rather than after it. Files left by an earlier run would satisfy
    // Exists, and lineout would append to them.
    std::filesystem::remove_all(scratch_);
    std::filesystem::create_directories(scratch_);
}

// Replaces earlier content, so a test can write the same profile name again. The stream closes on
// return, before a later Run starts the host.
std::string HostTest::Write(std::string_view name, std::string_view content) const {
    std::ofstream out(Path(name), std::ios::binary);
    out << content;
    return Path(name).string();
}

std::optional<std::string> HostTest::Read(std::string_view name) const {
    if (!Exists(name)) return std::nullopt;
    return ReadAll(Path(name));
}

bool HostTest::Exists(std::string_view name) const { return std::filesystem::exists(Path(name)); }

HostRun HostTest::Run(const std::vector<std::string>& steps) const {
    static int run_number = 0;
    const std::string base = "run" + std::to_string(++run_number);
    std::string command = "cd " + ShellQuoted(scratch_.string()) +
                          " && LD_LIBRARY_PATH=" + ShellQuoted(LUMAR_LIB_DIR) + " exec " +
                          ShellQuoted(LUMAR_HOST);
    for (const std::string& step : steps) command += " " + ShellQuoted(step);
    command += " >" + base + ".out 2>" + base + ".err";
    const int status = std::system(command.c_str());
    HostRun run;
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.lines = SplitLines(ReadAll(Path(base + ".out")));
    run.errors = ReadAll(Path(base + ".err"));
    return run;
}

}  // namespace lumarex::test
