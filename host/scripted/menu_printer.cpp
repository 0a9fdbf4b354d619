// SPDX-License-Identifier: MIT
// Reading a menu back item by item: position to id, id to MENUITEM and text.
#include "host/scripted/menu_printer.h"

#include <string>

#include "host/editor_windows.h"
#include "host/host_output.h"

namespace host {

namespace {

// Walks a menu tree depth first through window messages and prints one line per item. PrintMenuBar
// finds the bar inside the frame and hands it to PrintMenu, which calls itself on each submenu's
// window, so a submenu's items come out right below its own line.
constexpr USHORT TEXT_BUFFER = 4096;  // every text the tests and the demo use fits

void PrintMenu(HWND menu, int depth) {
    const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
    const SHORT count = SHORT1FROMMR(WinSendMsg(menu, MM_QUERYITEMCOUNT, nullptr, nullptr));
    for (SHORT position = 0; position < count; ++position) {
        const USHORT id = static_cast<USHORT>(
            SHORT1FROMMR(WinSendMsg(menu, MM_ITEMIDFROMPOSITION, MPFROMSHORT(position), nullptr)));
        // Zeroed first, so a query that fills in nothing leaves no style bits set and the item
        // prints as a plain one.
        MENUITEM item{};
        WinSendMsg(menu, MM_QUERYITEM, MPFROM2SHORT(id, FALSE), MPFROMP(&item));
        if (item.afStyle & MIS_SEPARATOR) {
            PrintLine("%sseparator %u", indent.c_str(), static_cast<unsigned>(id));
            continue;
        }
        // The string keeps its full length; printing through c_str() stops at the first NUL, so an
        // unfilled buffer prints as "".
        std::string text(TEXT_BUFFER, '\0');
        WinSendMsg(menu, MM_QUERYITEMTEXT, MPFROM2SHORT(id, TEXT_BUFFER), MPFROMP(text.data()));
        const bool is_submenu = (item.afStyle & MIS_SUBMENU) != 0;
        PrintLine("%s%s %u \"%s\"", indent.c_str(), is_submenu ? "submenu" : "item",
                  static_cast<unsigned>(id), text.c_str());
        if (is_submenu) PrintMenu(item.hwndSubMenu, depth + 1);
    }
}

}  // namespace

void PrintMenuBar(int frame_number, HWND frame) {
    const HWND bar = WinWindowFromID(frame, FID_MENU);
    if (bar == NULLHANDLE) {
        PrintLine("frame %d has no menu bar", frame_number);
    } else {
        PrintLine("frame %d menu bar:", frame_number);
        PrintMenu(bar, 1);
    }
    PrintLine("frame %d menu updates: %d", frame_number, MenuUpdates(frame));
}

}  // namespace host
