// Finding and subclassing the host's server window, and the procedure put on it.
//
// serverHooked and oldServerProc are written by whichever REXX thread hooks, under hookLock
// (so two threads never both subclass), and read by the server window's procedure on the
// host's window thread. oldServerProc holds the replaced procedure before ServerWindowProc is
// on the window (see subclassing.h), so no message ever reaches it without a procedure to
// pass on to.
#include "lumarex/server_hook.h"

#include <atomic>
#include <mutex>

#include "lumarex/frame_menus.h"
#include "lumarex/host_contract.h"
#include "lumarex/subclassing.h"
#include "lumarex/text_compare.h"
#include "platform/dos.h"

namespace lumarex {

namespace {

constexpr LONG CLASS_NAME_BUFFER = 100;

std::atomic<std::int32_t> serverHooked{0};  // 1 once a server window has been subclassed
std::atomic<PFNWP> oldServerProc{nullptr};  // the procedure ServerWindowProc passes on to
std::mutex hookLock;

PID ThisProcess() {
    PPIB pib = nullptr;
    DosGetInfoBlocks(nullptr, &pib);
    return pib != nullptr ? pib->pib_ulpid : 0;
}

bool IsServerWindow(HWND hwnd, PID process) {
    PID owner = 0;
    if (!WinQueryWindowProcess(hwnd, &owner, nullptr) || owner != process) return false;
    char className[CLASS_NAME_BUFFER];
    const LONG length = WinQueryClassName(hwnd, CLASS_NAME_BUFFER, className);
    return EqualIgnoringAsciiCase({className, static_cast<std::size_t>(length)}, SERVER_CLASS_NAME);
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

}  // namespace

std::int32_t HookServerWindow() {
    if (serverHooked.load(std::memory_order_acquire) != 0) return 1;
    std::lock_guard guard(hookLock);
    if (serverHooked.load(std::memory_order_relaxed) != 0) return 1;
    const HWND server = FindServerWindow();
    if (server == NULLHANDLE) return 0;
    // A window that already runs ServerWindowProc is left alone and not counted as hooked.
    if (SubclassWindowSavingPrevious(server, ServerWindowProc, oldServerProc) ==
        SubclassResult::SUBCLASSED)
        serverHooked.store(1, std::memory_order_release);
    return serverHooked.load(std::memory_order_relaxed);
}

}  // namespace lumarex

extern "C" MRESULT EXPENTRY ServerWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) noexcept {
    MRESULT result = lumarex::PassOn(lumarex::oldServerProc, hwnd, msg, mp1, mp2);
    if (msg == lumarex::OPEN_FRAME_MESSAGE && result != nullptr &&
        WinIsWindow(NULLHANDLE, HWNDFROMMR(result)))
        lumarex::AddItemsToFrame(HWNDFROMMR(result));
    return result;
}
