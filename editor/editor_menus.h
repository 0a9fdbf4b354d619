// SPDX-License-Identifier: MIT
// The editor's own menu bar as the host core builds it into every frame: File, Edit, View,
// Macros (Stop halts the window's running macros, Output shows its macro output pane) and Help.
// LUMAREX puts a new submenu in front of the bar's last item, so its submenus come after Macros
// and before Help. The command ids are the ones WM_COMMAND brings back to the editor.
#pragma once

#include "host/host_menus.h"

namespace editor {

enum EditorCommand : USHORT {
    COMMAND_NEW = 101,
    COMMAND_OPEN = 102,
    COMMAND_RECENT = 109,  // the submenu of recently used files
    COMMAND_SAVE = 103,
    COMMAND_SAVE_AS = 104,
    COMMAND_CLOSE = 106,
    COMMAND_QUIT = 108,
    COMMAND_UNDO = 201,
    COMMAND_REDO = 202,
    COMMAND_CUT = 203,
    COMMAND_COPY = 204,
    COMMAND_PASTE = 205,
    COMMAND_SELECT_ALL = 207,
    COMMAND_FIND = 208,
    COMMAND_FIND_NEXT = 210,
    COMMAND_FIND_PREVIOUS = 211,
    COMMAND_REPLACE = 212,
    COMMAND_LINE_NUMBERS = 401,  // the View menu's check items
    COMMAND_WORD_WRAP = 402,
    COMMAND_CURRENT_LINE = 403,
    COMMAND_ABOUT = 301,
    COMMAND_STOP_MACROS = 501,
    COMMAND_SHOW_MACRO_OUTPUT = 502,
};

host::MenuTable EditorMenus();

// The View menu's commands, which are check items.
bool IsCheckCommand(USHORT id);

}  // namespace editor
