// SPDX-License-Identifier: MIT
// Server window, frames and their procedures.
//
// Frames are opened from whichever thread sends to the server window, and their procedures
// run on whichever thread sends to them, so the frame tables and update counts are behind
// the frame list's lock; the lock is never held while a message is sent. The frame class's
// own procedure is the same for every frame and is saved once, on the first subclassing. The
// setup is written once before the server window exists, and only read afterwards.
#include "host/editor_windows.h"

#include <atomic>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "lumarex/host_contract.h"

namespace host {

namespace {

// The two tables mirror each other: a frame numbered n sits at by_number[n - 1], and numbers maps
// it back to n. Closing a frame blanks its slot instead of erasing it, so later frames keep their
// numbers: with frames 1 and 2 open, closing 1 and opening another gives 3.
struct FrameList {
    std::mutex lock;
    std::vector<HWND> by_number;                 // frame number - 1; NULLHANDLE once closed
    std::unordered_map<HWND, int> numbers;       // open frames and their numbers
    std::unordered_map<HWND, int> menu_updates;  // WM_UPDATEFRAME received, per open frame
};

FrameList& Frames() {
    static FrameList list;
    return list;
}

FrameSetup frame_setup{ScriptedHostMenus()};
std::atomic<HWND> server_window{NULLHANDLE};
std::atomic<PFNWP> frame_class_proc{nullptr};

// The setup's hooks run first, and every message then still goes on to the frame class's own
// procedure, whether or not a hook took it.
MRESULT FrameProcFor(FrameRequest kind, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_COMMAND && frame_setup.command != nullptr)
        frame_setup.command(hwnd, kind, SHORT1FROMMP(mp1));
    // The inner block releases the lock before the hook runs; the mutex is not recursive, so a
    // hook calling MenuUpdates or FrameNumber would otherwise block on its own thread.
    if (msg == WM_UPDATEFRAME) {
        {
            std::lock_guard guard(Frames().lock);
            ++Frames().menu_updates[hwnd];
        }
        if (frame_setup.menu_updated != nullptr) frame_setup.menu_updated(hwnd);
    }
    if (msg == lumarex::MACRO_OUTPUT_MESSAGE && frame_setup.macro_output != nullptr &&
        mp1 != nullptr)
        frame_setup.macro_output(hwnd, *static_cast<const lumarex::MacroOutput*>(PVOIDFROMMP(mp1)));
    if (msg == lumarex::MACRO_RUNS_MESSAGE && frame_setup.macro_runs != nullptr)
        frame_setup.macro_runs(hwnd, LONGFROMMP(mp1));
    // Null only until the first OpenFrame has stored the procedure; a message arriving between the
    // subclassing and that store gets default handling.
    PFNWP class_proc = frame_class_proc.load(std::memory_order_acquire);
    return class_proc != nullptr ? class_proc(hwnd, msg, mp1, mp2)
                                 : WinDefWindowProc(hwnd, msg, mp1, mp2);
}

MRESULT EXPENTRY EditorFrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return FrameProcFor(FrameRequest::EDITOR, hwnd, msg, mp1, mp2);
}

// A window procedure is not told what kind of frame it serves, so each kind has its own entry
// point. BARE frames use the editor's.
MRESULT EXPENTRY ViewerFrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return FrameProcFor(FrameRequest::VIEWER, hwnd, msg, mp1, mp2);
}

// The menu bar is built before subclassing, so messages sent meanwhile do not reach the hooks, and
// a failed build destroys the window before it has used up a number.
HWND OpenFrame(FrameRequest kind) {
    const HWND frame = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "Lumar editor", WS_VISIBLE, 0, 0, 0,
                                       0, NULLHANDLE, HWND_TOP, 0, nullptr, nullptr);
    if (frame == NULLHANDLE) return NULLHANDLE;
    if (kind != FrameRequest::BARE && !BuildMenuBar(frame, frame_setup.menus)) {
        WinDestroyWindow(frame);
        return NULLHANDLE;
    }
    PFNWP previous =
        WinSubclassWindow(frame, kind == FrameRequest::VIEWER ? ViewerFrameProc : EditorFrameProc);
    PFNWP expected = nullptr;
    // Succeeds only for the first frame; later calls find a non-null value and leave it as it is.
    frame_class_proc.compare_exchange_strong(expected, previous, std::memory_order_acq_rel);
    std::lock_guard guard(Frames().lock);
    Frames().by_number.push_back(frame);
    // The size after the push is the 1-based number: the third frame opened gets 3.
    Frames().numbers[frame] = static_cast<int>(Frames().by_number.size());
    return frame;
}

MRESULT EXPENTRY ServerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg != lumarex::OPEN_FRAME_MESSAGE) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    const auto request = static_cast<FrameRequest>(LONGFROMMP(mp1));
    switch (request) {
        case FrameRequest::EDITOR:
        case FrameRequest::VIEWER:
        case FrameRequest::BARE: return MRFROMHWND(OpenFrame(request));
        // Opens nothing: the handle in mp2 comes back if it still has a number, otherwise
        // NULLHANDLE.
        case FrameRequest::REOPEN:
            return MRFROMHWND(FrameNumber(HWNDFROMMP(mp2)) != 0 ? HWNDFROMMP(mp2) : NULLHANDLE);
    }
    return nullptr;
}

}  // namespace

void SetFrameSetup(const FrameSetup& setup) { frame_setup = setup; }

HWND CreateServerWindow(const std::string& class_name) {
    if (server_window.load() != NULLHANDLE) return NULLHANDLE;
    if (!WinRegisterClass(NULLHANDLE, class_name.c_str(), ServerProc, 0, 0)) return NULLHANDLE;
    const HWND server = WinCreateWindow(HWND_DESKTOP, class_name.c_str(), "", 0, 0, 0, 0, 0,
                                        NULLHANDLE, HWND_TOP, 0, nullptr, nullptr);
    // A failed creation stores NULLHANDLE, so the check at the top does not block another attempt.
    server_window.store(server);
    return server;
}

HWND ServerWindow() { return server_window.load(); }

// WinSendMsg returns only once ServerProc has answered, so a new frame is already numbered here.
// Only REOPEN looks at `existing`.
HWND AskForFrame(FrameRequest request, HWND existing) {
    const HWND server = server_window.load();
    if (server == NULLHANDLE) return NULLHANDLE;
    return HWNDFROMMR(WinSendMsg(server, lumarex::OPEN_FRAME_MESSAGE,
                                 MPFROMLONG(static_cast<ULONG>(request)), MPFROMHWND(existing)));
}

ULONG HaltFrameMacros(HWND frame) {
    if (FrameNumber(frame) == 0) return 0;
    return LONGFROMMR(WinSendMsg(frame, lumarex::HALT_MACROS_MESSAGE, nullptr, nullptr));
}

// The entries go first, under the lock, so of two threads closing the same frame only one reaches
// WinDestroyWindow; the other gets false.
bool CloseFrame(HWND frame) {
    {
        std::lock_guard guard(Frames().lock);
        auto found = Frames().numbers.find(frame);
        if (found == Frames().numbers.end()) return false;
        Frames().by_number[static_cast<std::size_t>(found->second - 1)] = NULLHANDLE;
        Frames().numbers.erase(found);
        Frames().menu_updates.erase(frame);
    }
    WinDestroyWindow(frame);
    return true;
}

int FrameNumber(HWND frame) {
    std::lock_guard guard(Frames().lock);
    auto found = Frames().numbers.find(frame);
    return found != Frames().numbers.end() ? found->second : 0;
}

HWND FrameHandle(int number) {
    std::lock_guard guard(Frames().lock);
    // Numbers start at 1, so 0, which FrameNumber gives for an unknown frame, yields NULLHANDLE
    // here.
    if (number < 1 || static_cast<std::size_t>(number) > Frames().by_number.size())
        return NULLHANDLE;
    return Frames().by_number[static_cast<std::size_t>(number - 1)];
}

int MenuUpdates(HWND frame) {
    std::lock_guard guard(Frames().lock);
    auto found = Frames().menu_updates.find(frame);
    return found != Frames().menu_updates.end() ? found->second : 0;
}

// Handles are copied out and the tables emptied under the lock, then the windows are destroyed
// without it, because their procedures may take it. Numbering restarts at 1 afterwards.
void DestroyEditorWindows() {
    std::vector<HWND> frames;
    {
        std::lock_guard guard(Frames().lock);
        for (HWND frame : Frames().by_number)
            if (frame != NULLHANDLE) frames.push_back(frame);
        Frames().by_number.clear();
        Frames().numbers.clear();
        Frames().menu_updates.clear();
    }
    for (HWND frame : frames) WinDestroyWindow(frame);
    // The exchange hands the server's handle to one caller only, and from then on AskForFrame
    // answers NULLHANDLE.
    const HWND server = server_window.exchange(NULLHANDLE);
    if (server != NULLHANDLE) WinDestroyWindow(server);
}

}  // namespace host
