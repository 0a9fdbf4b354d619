// SPDX-License-Identifier: MIT
// The editor's menu table: titles with their mnemonics ("~"), ids and GTK accelerators.
#include "editor/editor_menus.h"

#include <array>

namespace editor {

namespace {

// Holds the editor's menu bar as compile-time tables, one per submenu, joined in MENU_BAR and
// handed out by EditorMenus. A row with neither title nor accelerator carries just an id and
// stands between groups of commands. IsCheckCommand tells which commands are check items, a fact
// the rows themselves do not record.
constexpr std::array<host::MenuItemRow, 9> FILE_ITEMS = {{
    {COMMAND_NEW, "~New", "<Control>n"},
    {COMMAND_OPEN, "~Open...", "<Control>o"},
    {COMMAND_RECENT, "Open ~Recent", nullptr},
    {COMMAND_SAVE, "~Save", "<Control>s"},
    {COMMAND_SAVE_AS, "Save ~As...", "<Control><Shift>s"},
    {105, nullptr, nullptr},
    {COMMAND_CLOSE, "~Close", "<Control>w"},
    {107, nullptr, nullptr},
    {COMMAND_QUIT, "~Quit", "<Control>q"},
}};

// The size is written out: a row too many fails to compile, but a row too few leaves an empty one
// at the end, so change the count together with the rows.
constexpr std::array<host::MenuItemRow, 13> EDIT_ITEMS = {{
    {COMMAND_UNDO, "~Undo", "<Control>z"},
    {COMMAND_REDO, "~Redo", "<Control><Shift>z"},
    {209, nullptr, nullptr},
    {COMMAND_CUT, "Cu~t", "<Control>x"},
    {COMMAND_COPY, "~Copy", "<Control>c"},
    {COMMAND_PASTE, "~Paste", "<Control>v"},
    {206, nullptr, nullptr},
    {COMMAND_SELECT_ALL, "Select ~All", "<Control>a"},
    {213, nullptr, nullptr},
    {COMMAND_FIND, "~Find...", "<Control>f"},
    {COMMAND_FIND_NEXT, "Find ~Next", "<Control>g"},
    {COMMAND_FIND_PREVIOUS, "Find Pre~vious", "<Control><Shift>g"},
    {COMMAND_REPLACE, "R~eplace...", "<Control>h"},
}};

constexpr std::array<host::MenuItemRow, 3> VIEW_ITEMS = {{
    {COMMAND_LINE_NUMBERS, "~Line Numbers", nullptr},
    {COMMAND_WORD_WRAP, "~Word Wrap", nullptr},
    {COMMAND_CURRENT_LINE, "~Highlight Current Line", nullptr},
}};

constexpr std::array<host::MenuItemRow, 2> MACROS_ITEMS = {{
    {COMMAND_STOP_MACROS, "~Stop", "<Control>period"},
    {COMMAND_SHOW_MACRO_OUTPUT, "~Output", nullptr},
}};

constexpr std::array<host::MenuItemRow, 1> HELP_ITEMS = {{{COMMAND_ABOUT, "~About", nullptr}}};

// The order of the rows is the order of the bar, not of the ids: 12 comes after 14.
constexpr std::array<host::SubmenuRow, 5> MENU_BAR = {{{10, "~File", FILE_ITEMS},
                                                       {11, "~Edit", EDIT_ITEMS},
                                                       {13, "~View", VIEW_ITEMS},
                                                       {14, "~Macros", MACROS_ITEMS},
                                                       {12, "~Help", HELP_ITEMS}}};
// Checked while compiling, so an id that reaches into the registry's range stops the build.
static_assert(host::IdsBelowRegistry(MENU_BAR), "the editor's commands must not take registry ids");

}  // namespace

host::MenuTable EditorMenus() { return MENU_BAR; }

// A new check item in VIEW_ITEMS must be added here too, since the editor window reads these items
// back as GTK check menu items.
bool IsCheckCommand(USHORT id) {
    return id == COMMAND_LINE_NUMBERS || id == COMMAND_WORD_WRAP || id == COMMAND_CURRENT_LINE;
}

}  // namespace editor
