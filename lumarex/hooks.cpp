// SPDX-License-Identifier: MIT
// Finding and subclassing the server window, the frames' records, and the two procedures.
//
// serverHooked and oldServerProc are written by whichever REXX thread hooks, under hook_lock
// (so two threads never both subclass), and read by the server window's procedure on the
// host's window thread.
//
// The frames' records map each frame that was handed out to the last entry it was given and
// to the procedure it had before FrameWindowProc (once it got items). They are read by the
// frame procedure on whichever thread sends to a frame, and changed by the menu work and by
// WM_DESTROY, all under the table's lock; the lock is never held while a window procedure runs
// (the platform's calls made under it run none). A subclassed frame's record goes when the
// frame is destroyed; the record of a frame that never got items (and so never sees
// FrameWindowProc) goes when OpenFrames finds that the frame is no longer a window.
#include "lumarex/hooks.h"

#include <mutex>
#include <unordered_map>

#include "lumarex/frame_menus.h"
#include "lumarex/host_contract.h"
#include "lumarex/macro_runner.h"
#include "lumarex/registry.h"
#include "platform/dos.h"

namespace lumarex {

namespace {

constexpr LONG CLASS_NAME_BUFFER = 100;

std::atomic<std::int32_t> serverHooked{0};  // 1 once a server window has been subclassed
std::atomic<PFNWP> oldServerProc{nullptr};  // the procedure ServerWindowProc passes on to
std::mutex hook_lock;

struct FrameRecord {
    std::atomic<PFNWP> previous{nullptr};   // null until the frame is subclassed
    const MenuEntry* last_given = nullptr;  // the last registry entry the frame was given
};

struct FrameTable {
    std::mutex lock;
    std::unordered_map<HWND, FrameRecord> frames;
};

FrameTable& Frames() {
    static FrameTable table;
    return table;
}

PID ThisProcess() {
    PPIB pib = nullptr;
    DosGetInfoBlocks(nullptr, &pib);
    return pib != nullptr ? pib->pib_ulpid : 0;
}

bool IsServerWindow(HWND hwnd, PID process) {
    PID owner = 0;
    if (!WinQueryWindowProcess(hwnd, &owner, nullptr) || owner != process) return false;
    char class_name[CLASS_NAME_BUFFER];
    const LONG length = WinQueryClassName(hwnd, CLASS_NAME_BUFFER, class_name);
    return EqualIgnoringAsciiCase({class_name, static_cast<std::size_t>(length)},
                                  SERVER_CLASS_NAME);
}

// The first top-level window of this process whose class is the server's.
HWND FindServerWindow() {
    const PID process = ThisProcess();
    HWND found = NULLHANDLE;
    const HENUM henum = WinBeginEnumWindows(HWND_DESKTOP);
    for (HWND hwnd = WinGetNextWindow(henum); hwnd != NULLHANDLE; hwnd = WinGetNextWindow(henum)) {
        if (IsServerWindow(hwnd, process)) {
            found = hwnd;
            break;
        }
    }
    WinEndEnumWindows(henum);
    return found;
}

PFNWP PreviousFrameProc(HWND frame) {
    FrameTable& table = Frames();
    std::lock_guard guard(table.lock);
    auto found = table.frames.find(frame);
    return found != table.frames.end() ? found->second.previous.load(std::memory_order_relaxed)
                                       : nullptr;
}

}  // namespace

std::int32_t HookServerWindow() {
    if (serverHooked.load(std::memory_order_acquire) != 0) return 1;
    std::lock_guard guard(hook_lock);
    if (serverHooked.load(std::memory_order_relaxed) != 0) return 1;
    const HWND server = FindServerWindow();
    if (server == NULLHANDLE) return 0;
    // A window that already runs ServerWindowProc is left alone and not counted as hooked.
    if (SubclassWindowSavingPrevious(server, ServerWindowProc, oldServerProc) ==
        SubclassResult::SUBCLASSED)
        serverHooked.store(1, std::memory_order_release);
    return serverHooked.load(std::memory_order_relaxed);
}

bool FrameProgress(HWND frame, const MenuEntry*& last_given) {
    FrameTable& table = Frames();
    try {
        std::lock_guard guard(table.lock);
        last_given = table.frames[frame].last_given;
        return true;
    } catch (...) {
        return false;  // no memory for the record: the frame stays as the host made it
    }
}

void SetFrameProgress(HWND frame, const MenuEntry* last_given) {
    FrameTable& table = Frames();
    std::lock_guard guard(table.lock);
    auto found = table.frames.find(frame);
    if (found != table.frames.end()) found->second.last_given = last_given;
}

std::vector<HWND> OpenFrames() {
    FrameTable& table = Frames();
    std::vector<HWND> open;
    std::lock_guard guard(table.lock);
    for (auto it = table.frames.begin(); it != table.frames.end();) {
        if (!WinIsWindow(NULLHANDLE, it->first)) {
            it = table.frames.erase(it);
            continue;
        }
        try {
            open.push_back(it->first);
        } catch (...) {
            break;  // no memory: the frames listed so far are given the new items
        }
        ++it;
    }
    return open;
}

void ReleaseFrame(HWND frame) {
    FrameTable& table = Frames();
    std::lock_guard guard(table.lock);
    table.frames.erase(frame);
}

void SubclassFrame(HWND frame) {
    FrameTable& table = Frames();
    std::lock_guard guard(table.lock);
    auto found = table.frames.find(frame);
    if (found == table.frames.end()) return;
    if (SubclassWindowSavingPrevious(frame, FrameWindowProc, found->second.previous) ==
        SubclassResult::FAILED)
        table.frames.erase(found);  // the frame went meanwhile
}

SubclassResult SubclassWindowSavingPrevious(HWND hwnd, PFNWP ours, std::atomic<PFNWP>& saved) {
    auto current = reinterpret_cast<PFNWP>(WinQueryWindowPtr(hwnd, QWP_PFNWP));
    if (current == ours) return SubclassResult::ALREADY_OURS;
    if (current == nullptr) return SubclassResult::FAILED;
    saved.store(current, std::memory_order_release);
    PFNWP replaced = WinSubclassWindow(hwnd, ours);
    if (replaced == nullptr) return SubclassResult::FAILED;
    if (replaced == ours) return SubclassResult::ALREADY_OURS;
    saved.store(replaced, std::memory_order_release);
    return SubclassResult::SUBCLASSED;
}

MRESULT PassOn(const std::atomic<PFNWP>& saved, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    PFNWP previous = saved.load(std::memory_order_acquire);
    return previous != nullptr ? previous(hwnd, msg, mp1, mp2)
                               : WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace lumarex

extern "C" MRESULT EXPENTRY ServerWindowProc(HWND hwnd, ULONG msg, MPARAM mp1,
                                             MPARAM mp2) noexcept {
    MRESULT result = lumarex::PassOn(lumarex::oldServerProc, hwnd, msg, mp1, mp2);
    if (msg == lumarex::OPEN_FRAME_MESSAGE && result != nullptr &&
        WinIsWindow(NULLHANDLE, HWNDFROMMR(result)))
        lumarex::AddItemsToFrame(HWNDFROMMR(result));
    return result;
}

extern "C" MRESULT EXPENTRY FrameWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) noexcept {
    if (msg == lumarex::HALT_MACROS_MESSAGE) return MRFROMLONG(lumarex::HaltMacros(hwnd));
    if (msg == WM_COMMAND) {
        const USHORT command = SHORT1FROMMP(mp1);
        if (command >= lumarex::FIRST_ITEM_ID) {
            if (const lumarex::MenuEntry* entry = lumarex::FindMenuEntry(command)) {
                lumarex::StartMacro(hwnd, *entry);
                return nullptr;
            }
        }
    }
    PFNWP previous = lumarex::PreviousFrameProc(hwnd);
    MRESULT result =
        previous != nullptr ? previous(hwnd, msg, mp1, mp2) : WinDefWindowProc(hwnd, msg, mp1, mp2);
    if (msg == WM_DESTROY) lumarex::ReleaseFrame(hwnd);
    return result;
}
