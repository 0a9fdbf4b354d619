// Server window, frames and their procedures.
//
// Frames are opened from whichever thread sends to the server window, and their procedures
// run on whichever thread sends to them, so the frame list and update counts are behind
// framesLock; the lock is never held while a message is sent. The frame class's own procedure
// is the same for every frame and is saved once, on the first subclassing.
#include "host/editor_windows.h"

#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <vector>

#include "host/host_menus.h"
#include "host/host_output.h"
#include "lumarex/host_contract.h"

namespace host {

namespace {

struct FrameList {
    std::mutex lock;
    std::vector<HWND> frames;          // frame number - 1
    std::map<HWND, int> menuUpdates;   // WM_UPDATEFRAME received, per frame
};

FrameList& Frames() {
    static FrameList list;
    return list;
}

std::atomic<PFNWP> frameClassProc{nullptr};

MRESULT FrameProcFor(const char* kind, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_COMMAND)
        PrintLine("%s procedure: command %u at frame %d", kind,
                  static_cast<unsigned>(SHORT1FROMMP(mp1)), FrameNumber(hwnd));
    if (msg == WM_UPDATEFRAME) {
        std::lock_guard guard(Frames().lock);
        ++Frames().menuUpdates[hwnd];
    }
    PFNWP classProc = frameClassProc.load(std::memory_order_acquire);
    return classProc != nullptr ? classProc(hwnd, msg, mp1, mp2) : WinDefWindowProc(hwnd, msg, mp1, mp2);
}

MRESULT EXPENTRY EditorFrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return FrameProcFor("editor", hwnd, msg, mp1, mp2);
}

MRESULT EXPENTRY ViewerFrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return FrameProcFor("viewer", hwnd, msg, mp1, mp2);
}

HWND OpenFrame(FrameRequest kind) {
    const HWND frame = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "Lumar editor", WS_VISIBLE, 0, 0,
                                       0, 0, NULLHANDLE, HWND_TOP, 0, nullptr, nullptr);
    if (frame == NULLHANDLE) return NULLHANDLE;
    if (kind != FrameRequest::BARE && !BuildEditorMenuBar(frame)) {
        WinDestroyWindow(frame);
        return NULLHANDLE;
    }
    PFNWP previous = WinSubclassWindow(frame, kind == FrameRequest::VIEWER ? ViewerFrameProc : EditorFrameProc);
    PFNWP expected = nullptr;
    frameClassProc.compare_exchange_strong(expected, previous, std::memory_order_acq_rel);
    std::lock_guard guard(Frames().lock);
    Frames().frames.push_back(frame);
    return frame;
}

MRESULT EXPENTRY ServerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg != lumarex::OPEN_FRAME_MESSAGE) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    const auto request = static_cast<FrameRequest>(LONGFROMMP(mp1));
    switch (request) {
        case FrameRequest::EDITOR:
        case FrameRequest::VIEWER:
        case FrameRequest::BARE:
            return MRFROMHWND(OpenFrame(request));
        case FrameRequest::REOPEN:
            return MRFROMHWND(FrameNumber(HWNDFROMMP(mp2)) != 0 ? HWNDFROMMP(mp2) : NULLHANDLE);
    }
    return nullptr;
}

}  // namespace

HWND CreateServerWindow(const std::string& className) {
    if (!WinRegisterClass(NULLHANDLE, className.c_str(), ServerProc, 0, 0)) return NULLHANDLE;
    return WinCreateWindow(HWND_DESKTOP, className.c_str(), "", 0, 0, 0, 0, 0, NULLHANDLE,
                           HWND_TOP, 0, nullptr, nullptr);
}

int FrameNumber(HWND frame) {
    std::lock_guard guard(Frames().lock);
    for (std::size_t i = 0; i < Frames().frames.size(); ++i)
        if (Frames().frames[i] == frame) return static_cast<int>(i + 1);
    return 0;
}

HWND FrameHandle(int number) {
    std::lock_guard guard(Frames().lock);
    if (number < 1 || static_cast<std::size_t>(number) > Frames().frames.size()) return NULLHANDLE;
    return Frames().frames[static_cast<std::size_t>(number - 1)];
}

int FrameCount() {
    std::lock_guard guard(Frames().lock);
    return static_cast<int>(Frames().frames.size());
}

int MenuUpdates(HWND frame) {
    std::lock_guard guard(Frames().lock);
    auto found = Frames().menuUpdates.find(frame);
    return found != Frames().menuUpdates.end() ? found->second : 0;
}

void DestroyEditorWindows(HWND server) {
    std::vector<HWND> frames;
    {
        std::lock_guard guard(Frames().lock);
        frames.swap(Frames().frames);
        Frames().menuUpdates.clear();
    }
    for (HWND frame : frames) WinDestroyWindow(frame);
    if (server != NULLHANDLE) WinDestroyWindow(server);
}

}  // namespace host
