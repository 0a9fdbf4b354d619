// SPDX-License-Identifier: MIT
// Driving lumar-host from a test: a scratch directory per test, REXX profiles written into it,
// the host run there with a list of steps, and its report read back (menu trees, command
// lines, files the macros wrote).
//
// The host and the interpreter are the real ones; LUMAREX is loaded by the interpreter from
// the build's lib/ directory. Each run's output is kept in the scratch directory for a look
// after a failure.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace lumarex::test {

// One line of a printed menu: an item, a separator or a submenu with its own items.
struct MenuNode {
    std::string kind;  // "item", "separator" or "submenu"
    unsigned id = 0;
    std::string text;
    std::vector<MenuNode> items;  // a submenu's items
};

// A frame's menu as --print reports it.
struct FrameMenu {
    bool has_menu_bar = false;
    std::vector<MenuNode> bar;
    int updates = -1;  // WM_UPDATEFRAME the frame received; -1 when not printed

    std::vector<std::string> Titles() const;
    // The first submenu of the bar with exactly this text, or null.
    const MenuNode* Submenu(std::string_view title) const;
    // Every submenu of the bar with exactly this text.
    std::vector<const MenuNode*> Submenus(std::string_view title) const;
    // Every item and separator id anywhere below the bar, in order.
    std::vector<unsigned> ItemIds() const;
};

// Texts of a submenu's items, separators as "-".
std::vector<std::string> ItemTexts(const MenuNode& submenu);

struct HostRun {
    int exit_code = -1;
    std::vector<std::string> lines;  // standard output
    std::string errors;              // standard error

    bool HasLine(std::string_view line) const;
    int CountLines(std::string_view line) const;
    // The menu of frame N from a --print N step (the last one, if printed more than once).
    FrameMenu Menu(int frame) const;
    // The handle reported when frame N was opened, as its 8 hexadecimal digits.
    std::string FrameHandleText(int frame) const;
    // "RESULT label: value" lines that CHECK_CALLS prints, as the value for the label.
    std::optional<std::string> Result(std::string_view label) const;
    std::string Report() const;  // everything, for failure messages
};

// One item a profile registers.
struct Item {
    std::string title;
    std::string text;
    std::string macro = "/* */";
};

// A REXX string literal for any text (quotes doubled).
std::string RexxLiteral(std::string_view text);

// A profile that loads LUMAREX and registers the items, returning 1 unless every call
// answered "1".
std::string ProfileAdding(const std::vector<Item>& items);

// REXX routine CheckCall label, expression: appended to a profile, it evaluates the
// expression and prints "RESULT label: value" or "RESULT label: error N" for a SYNTAX
// condition (an incorrect call reports 40).
extern const char* const CHECK_CALL_ROUTINE;

// The LUMAREX loading lines every profile and macro starts with.
extern const char* const LOAD_LUMAREX;

class HostTest : public ::testing::Test {
protected:
    void SetUp() override;

    std::filesystem::path Path(std::string_view name) const { return scratch_ / name; }
    // Writes a file in the scratch directory and returns its absolute path: the interpreter
    // looks for a program given without a directory along its search path, not here.
    std::string Write(std::string_view name, std::string_view content) const;
    std::optional<std::string> Read(std::string_view name) const;
    bool Exists(std::string_view name) const;

    HostRun Run(const std::vector<std::string>& steps) const;

private:
    std::filesystem::path scratch_;
};

}  // namespace lumarex::test
