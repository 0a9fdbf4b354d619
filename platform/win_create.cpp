// SPDX-License-Identifier: MIT
// Registering classes, creating and destroying windows.
//
// A window enters the tables complete, with its procedure, before it receives WM_CREATE, so
// that the procedure can already use every window call on it. Destruction marks the whole
// subtree first (from then on no call finds those windows), delivers WM_DESTROY to each, the
// parent before its children, with the lock released, and only then removes them.
#include <unistd.h>

#include <new>
#include <vector>

#include "platform/thread_ids.h"
#include "platform/window_table.h"

using platform::FindWindow;
using platform::LockTables;
using platform::Tables;
using platform::WindowRecord;
using platform::WindowTables;

namespace {

bool IsNumberedClassName(const std::string& name) { return !name.empty() && name[0] == '#'; }

// Marks hwnd and its children, depth first, and lists them parent first.
void MarkSubtree(WindowTables& tables, HWND hwnd, std::vector<HWND>& marked) {
    WindowRecord* window = FindWindow(tables, hwnd);
    if (window == nullptr) return;
    window->destroying = true;
    marked.push_back(hwnd);
    for (HWND child : window->children) MarkSubtree(tables, child, marked);
}

void RemoveMarked(WindowTables& tables, const std::vector<HWND>& marked) {
    for (HWND hwnd : marked) {
        auto found = tables.windows.find(hwnd);
        if (found == tables.windows.end()) continue;
        auto parent = tables.windows.find(found->second.parent);
        if (parent != tables.windows.end())
            parent->second.children.erase(found->second.place_in_parent);
        tables.windows.erase(found);
    }
}

// Enters a new window into the tables; NULLHANDLE when the parent, owner or class is unknown.
HWND EnterWindow(HWND parent, const std::string& class_name, PCSZ text, ULONG style, HWND owner,
                 HWND insert_behind, ULONG id, PFNWP& proc_out) {
    auto lock = LockTables();
    WindowTables& tables = Tables();
    WindowRecord* parent_record = FindWindow(tables, parent);
    if (parent_record == nullptr) return NULLHANDLE;
    if (owner != NULLHANDLE && FindWindow(tables, owner) == nullptr) return NULLHANDLE;
    auto window_class = tables.classes.find(class_name);
    if (window_class == tables.classes.end()) return NULLHANDLE;

    const HWND hwnd = tables.next_handle;
    WindowRecord record;
    record.handle = hwnd;
    record.class_name = class_name;
    record.proc = window_class->second.proc;
    record.parent = parent;
    record.owner = owner;
    record.id = id;
    record.style = style;
    record.text = text ? text : "";
    record.pid = static_cast<PID>(getpid());
    record.tid = platform::CurrentThreadId();
    std::list<HWND>& siblings = parent_record->children;
    const auto place =
        siblings.insert(insert_behind == HWND_BOTTOM ? siblings.end() : siblings.begin(), hwnd);
    record.place_in_parent = place;
    try {
        tables.windows.emplace(hwnd, std::move(record));
    } catch (...) {
        // The map's records never move, so parent_record is still the parent's.
        siblings.erase(place);
        throw;
    }
    ++tables.next_handle;
    proc_out = window_class->second.proc;
    return hwnd;
}

}  // namespace

extern "C" {

BOOL APIENTRY WinRegisterClass(HAB, PCSZ class_name, PFNWP proc, ULONG style, ULONG) {
    const std::string name = platform::ClassNameFrom(class_name);
    if (name.empty() || IsNumberedClassName(name) || proc == nullptr) return FALSE;
    try {
        auto lock = LockTables();
        Tables().classes[name] = {proc, style};
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}

HWND APIENTRY WinCreateWindow(HWND parent, PCSZ class_name, PCSZ text, ULONG style, LONG, LONG,
                              LONG, LONG, HWND owner, HWND insert_behind, ULONG id,
                              PVOID control_data, PVOID) {
    HWND hwnd = NULLHANDLE;
    PFNWP proc = nullptr;
    try {
        hwnd = EnterWindow(parent, platform::ClassNameFrom(class_name), text, style, owner,
                           insert_behind, id, proc);
    } catch (...) {
        return NULLHANDLE;
    }
    if (hwnd == NULLHANDLE) return NULLHANDLE;
    if (proc(hwnd, WM_CREATE, MPFROMP(control_data), nullptr) != nullptr) {
        // The procedure refused the window: it goes without a WM_DESTROY.
        auto lock = LockTables();
        std::vector<HWND> marked;
        MarkSubtree(Tables(), hwnd, marked);
        RemoveMarked(Tables(), marked);
        return NULLHANDLE;
    }
    return hwnd;
}

BOOL APIENTRY WinDestroyWindow(HWND hwnd) {
    if (hwnd == HWND_DESKTOP || hwnd == HWND_OBJECT) return FALSE;
    std::vector<std::pair<HWND, PFNWP>> to_notify;
    std::vector<HWND> marked;
    try {
        auto lock = LockTables();
        WindowTables& tables = Tables();
        if (FindWindow(tables, hwnd) == nullptr) return FALSE;
        MarkSubtree(tables, hwnd, marked);
        for (HWND each : marked) to_notify.emplace_back(each, tables.windows[each].proc);
    } catch (...) {
        // Out of memory while listing: whatever was marked is still removed below.
    }
    for (const auto& [each, proc] : to_notify) proc(each, WM_DESTROY, nullptr, nullptr);
    auto lock = LockTables();
    RemoveMarked(Tables(), marked);
    return marked.empty() ? FALSE : TRUE;
}

}  // extern "C"
