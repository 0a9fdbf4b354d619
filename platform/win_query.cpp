// SPDX-License-Identifier: MIT
// Questions about a window: is it one, which child has an id, its parent and owner, the
// process and thread that made it, its class name.
#include <algorithm>
#include <cstring>

#include "platform/window_table.h"

using platform::FindWindow;
using platform::LockTables;
using platform::Tables;
using platform::WindowRecord;

extern "C" {

// A window marked as destroying answers FALSE here although its record is still in the table,
// because FindWindow passes over it.
BOOL APIENTRY WinIsWindow(HAB, HWND hwnd) {
    auto lock = LockTables();
    return FindWindow(Tables(), hwnd) != nullptr ? TRUE : FALSE;
}

HWND APIENTRY WinWindowFromID(HWND parent, ULONG id) {
    auto lock = LockTables();
    const WindowRecord* parent_record = FindWindow(Tables(), parent);
    if (parent_record == nullptr) return NULLHANDLE;
    // Looks at direct children, not deeper descendants. The list runs front to back, so among
    // siblings sharing an id the frontmost wins.
    for (HWND child : parent_record->children) {
        const WindowRecord* child_record = FindWindow(Tables(), child);
        // A child being destroyed comes back null from FindWindow, and the search goes on to a
        // later sibling with the same id.
        if (child_record != nullptr && child_record->id == id) return child;
    }
    return NULLHANDLE;
}

HWND APIENTRY WinQueryWindow(HWND hwnd, LONG code) {
    auto lock = LockTables();
    const WindowRecord* window = FindWindow(Tables(), hwnd);
    if (window == nullptr) return NULLHANDLE;
    if (code == QW_PARENT) return window->parent;
    if (code == QW_OWNER) return window->owner;
    return NULLHANDLE;
}

BOOL APIENTRY WinQueryWindowProcess(HWND hwnd, PPID pid, PTID tid) {
    auto lock = LockTables();
    const WindowRecord* window = FindWindow(Tables(), hwnd);
    if (window == nullptr) return FALSE;
    if (pid != nullptr) *pid = window->pid;
    if (tid != nullptr) *tid = window->tid;
    return TRUE;
}

LONG APIENTRY WinQueryClassName(HWND hwnd, LONG buffer_size, PCHAR buffer) {
    if (buffer == nullptr || buffer_size <= 0) return 0;
    // Emptied before the lookup, so an unknown window leaves a valid empty string.
    buffer[0] = '\0';
    auto lock = LockTables();
    const WindowRecord* window = FindWindow(Tables(), hwnd);
    if (window == nullptr) return 0;
    // One byte is kept for the terminator: a buffer of 4 takes "Fra" from "Frame" and the answer
    // is 3. The check for sizes of zero or less keeps this subtraction from wrapping.
    const std::size_t copied =
        std::min(window->class_name.size(), static_cast<std::size_t>(buffer_size) - 1);
    std::memcpy(buffer, window->class_name.data(), copied);
    buffer[copied] = '\0';
    return static_cast<LONG>(copied);
}

}  // extern "C"
