// The editor's menu table: titles with their mnemonics ("~"), ids and GTK accelerators.
#include "editor/editor_menus.h"

#include <array>

namespace editor {

namespace {

constexpr std::array<host::MenuItemRow, 8> FILE_ITEMS = {{
    {COMMAND_NEW, "~New", "<Control>n"},
    {COMMAND_OPEN, "~Open...", "<Control>o"},
    {COMMAND_SAVE, "~Save", "<Control>s"},
    {COMMAND_SAVE_AS, "Save ~As...", "<Control><Shift>s"},
    {105, nullptr, nullptr},
    {COMMAND_CLOSE, "~Close", "<Control>w"},
    {107, nullptr, nullptr},
    {COMMAND_QUIT, "~Quit", "<Control>q"},
}};

constexpr std::array<host::MenuItemRow, 9> EDIT_ITEMS = {{
    {COMMAND_UNDO, "~Undo", "<Control>z"},
    {COMMAND_REDO, "~Redo", "<Control><Shift>z"},
    {209, nullptr, nullptr},
    {COMMAND_CUT, "Cu~t", "<Control>x"},
    {COMMAND_COPY, "~Copy", "<Control>c"},
    {COMMAND_PASTE, "~Paste", "<Control>v"},
    {206, nullptr, nullptr},
    {COMMAND_SELECT_ALL, "Select ~All", "<Control>a"},
    {COMMAND_FIND, "~Find...", "<Control>f"},
}};

constexpr std::array<host::MenuItemRow, 2> MACROS_ITEMS = {{
    {COMMAND_STOP_MACROS, "~Stop", "<Control>period"},
    {COMMAND_SHOW_MACRO_OUTPUT, "~Output", nullptr},
}};

constexpr std::array<host::MenuItemRow, 1> HELP_ITEMS = {{{COMMAND_ABOUT, "~About", nullptr}}};

constexpr std::array<host::SubmenuRow, 4> MENU_BAR = {{
    {10, "~File", FILE_ITEMS}, {11, "~Edit", EDIT_ITEMS}, {13, "~Macros", MACROS_ITEMS}, {12, "~Help", HELP_ITEMS}}};
static_assert(host::IdsBelowRegistry(MENU_BAR), "the editor's commands must not take registry ids");

}  // namespace

host::MenuTable EditorMenus() { return MENU_BAR; }

}  // namespace editor
