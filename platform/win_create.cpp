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
        if (parent != tables.windows.end()) parent->second.children.erase(found->second.placeInParent);
        tables.windows.erase(found);
    }
}

// Enters a new window into the tables; NULLHANDLE when the parent, owner or class is unknown.
HWND EnterWindow(HWND parent, const std::string& className, PCSZ text, ULONG style, HWND owner,
                 HWND insertBehind, ULONG id, PFNWP& procOut) {
    auto lock = LockTables();
    WindowTables& tables = Tables();
    WindowRecord* parentRecord = FindWindow(tables, parent);
    if (parentRecord == nullptr) return NULLHANDLE;
    if (owner != NULLHANDLE && FindWindow(tables, owner) == nullptr) return NULLHANDLE;
    auto windowClass = tables.classes.find(className);
    if (windowClass == tables.classes.end()) return NULLHANDLE;

    const HWND hwnd = tables.nextHandle;
    WindowRecord record;
    record.handle = hwnd;
    record.className = className;
    record.proc = windowClass->second.proc;
    record.parent = parent;
    record.owner = owner;
    record.id = id;
    record.style = style;
    record.text = text ? text : "";
    record.pid = static_cast<PID>(getpid());
    record.tid = platform::CurrentThreadId();
    std::list<HWND>& siblings = parentRecord->children;
    const auto place = siblings.insert(insertBehind == HWND_BOTTOM ? siblings.end() : siblings.begin(), hwnd);
    record.placeInParent = place;
    try {
        tables.windows.emplace(hwnd, std::move(record));
    } catch (...) {
        // The map's records never move, so parentRecord is still the parent's.
        siblings.erase(place);
        throw;
    }
    ++tables.nextHandle;
    procOut = windowClass->second.proc;
    return hwnd;
}

}  // namespace

extern "C" {

BOOL APIENTRY WinRegisterClass(HAB, PCSZ className, PFNWP proc, ULONG style, ULONG) {
    const std::string name = platform::ClassNameFrom(className);
    if (name.empty() || IsNumberedClassName(name) || proc == nullptr) return FALSE;
    try {
        auto lock = LockTables();
        Tables().classes[name] = {proc, style};
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}

HWND APIENTRY WinCreateWindow(HWND parent, PCSZ className, PCSZ text, ULONG style, LONG, LONG,
                              LONG, LONG, HWND owner, HWND insertBehind, ULONG id,
                              PVOID controlData, PVOID) {
    HWND hwnd = NULLHANDLE;
    PFNWP proc = nullptr;
    try {
        hwnd = EnterWindow(parent, platform::ClassNameFrom(className), text, style, owner,
                           insertBehind, id, proc);
    } catch (...) {
        return NULLHANDLE;
    }
    if (hwnd == NULLHANDLE) return NULLHANDLE;
    if (proc(hwnd, WM_CREATE, MPFROMP(controlData), nullptr) != nullptr) {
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
    std::vector<std::pair<HWND, PFNWP>> toNotify;
    std::vector<HWND> marked;
    try {
        auto lock = LockTables();
        WindowTables& tables = Tables();
        if (FindWindow(tables, hwnd) == nullptr) return FALSE;
        MarkSubtree(tables, hwnd, marked);
        for (HWND each : marked) toNotify.emplace_back(each, tables.windows[each].proc);
    } catch (...) {
        // Out of memory while listing: whatever was marked is still removed below.
    }
    for (const auto& [each, proc] : toNotify) proc(each, WM_DESTROY, nullptr, nullptr);
    auto lock = LockTables();
    RemoveMarked(Tables(), marked);
    return marked.empty() ? FALSE : TRUE;
}

}  // extern "C"
