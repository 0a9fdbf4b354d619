// SPDX-License-Identifier: MIT
// Enumeration of a window's children. Each enumeration is a snapshot taken at its beginning,
// so windows created meanwhile are not met and windows destroyed meanwhile are passed over;
// any number of enumerations may run at once, on any threads.
#include "platform/window_table.h"

using platform::Enumeration;
using platform::FindWindow;
using platform::LockTables;
using platform::Tables;
using platform::WindowRecord;
using platform::WindowTables;

extern "C" {

HENUM APIENTRY WinBeginEnumWindows(HWND parent) {
    try {
        auto lock = LockTables();
        WindowTables& tables = Tables();
        const WindowRecord* parent_record = FindWindow(tables, parent);
        if (parent_record == nullptr) return NULLHANDLE;
        const HENUM henum = tables.next_enumeration;
        tables.enumerations.emplace(
            henum,
            Enumeration{{parent_record->children.begin(), parent_record->children.end()}, 0});
        ++tables.next_enumeration;
        return henum;
    } catch (...) {
        return NULLHANDLE;
    }
}

HWND APIENTRY WinGetNextWindow(HENUM henum) {
    auto lock = LockTables();
    WindowTables& tables = Tables();
    auto found = tables.enumerations.find(henum);
    if (found == tables.enumerations.end()) return NULLHANDLE;
    Enumeration& enumeration = found->second;
    while (enumeration.next < enumeration.windows.size()) {
        const HWND hwnd = enumeration.windows[enumeration.next++];
        if (FindWindow(tables, hwnd) != nullptr) return hwnd;
    }
    return NULLHANDLE;
}

BOOL APIENTRY WinEndEnumWindows(HENUM henum) {
    auto lock = LockTables();
    return Tables().enumerations.erase(henum) > 0 ? TRUE : FALSE;
}

}  // extern "C"
