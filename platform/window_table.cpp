// SPDX-License-Identifier: MIT
// Construction of the window system's tables and the lookups every window call shares.
#include "platform/window_table.h"

#include <unistd.h>

#include "platform/builtin_classes.h"
#include "platform/thread_ids.h"

namespace platform {

namespace {

constexpr std::uintptr_t NUMBERED_CLASS_MASK = 0xffff0000;

void AddPseudoWindow(WindowTables& tables, HWND handle) {
    WindowRecord& window = tables.windows[handle];
    window.handle = handle;
    window.proc = WinDefWindowProc;
    window.pid = static_cast<PID>(getpid());
    window.tid = CurrentThreadId();
}

// Runs inside the initialisation of the static in Tables(), so it must not call Tables() or
// LockTables(), which would re-enter that initialisation. Other threads wait there until it is
// done, so no lock is needed.
WindowTables& BuildTables() {
    static WindowTables tables;
    AddPseudoWindow(tables, HWND_DESKTOP);
    AddPseudoWindow(tables, HWND_OBJECT);
    tables.classes[ClassNameFrom(WC_FRAME)] = {FrameClassProc, 0};
    tables.classes[ClassNameFrom(WC_MENU)] = {MenuClassProc, 0};
    return tables;
}

}  // namespace

WindowTables& Tables() {
    static WindowTables& tables = BuildTables();
    return tables;
}

// The mutex is not recursive: a thread holding this lock must release it before calling anything
// that takes it again.
std::unique_lock<std::mutex> LockTables() { return std::unique_lock<std::mutex>(Tables().lock); }

WindowRecord* FindWindow(WindowTables& tables, HWND hwnd) {
    auto found = tables.windows.find(hwnd);
    if (found == tables.windows.end() || found->second.destroying) return nullptr;
    return &found->second;
}

std::string ClassNameFrom(PCSZ class_name) {
    const auto value = reinterpret_cast<std::uintptr_t>(class_name);
    if (class_name == nullptr) return {};
    // The bits above the low 16 must match the mask exactly: 0xffff0004 becomes "#4". This comes
    // before the value is read as text, since such a pointer is a number, not an address.
    if ((value & ~std::uintptr_t{0xffff}) == NUMBERED_CLASS_MASK)
        return "#" + std::to_string(value & 0xffff);
    return class_name;
}

}  // namespace platform
