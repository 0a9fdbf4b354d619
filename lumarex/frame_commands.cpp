// The frames' procedure and the procedure it passes on to.
//
// oldFrameProc is written by the menu work of whichever thread fills a frame and read by the
// frame procedure on whichever thread sends to a frame; it holds a procedure before
// FrameWindowProc is put on a window (see subclassing.h).
#include "lumarex/frame_commands.h"

#include <atomic>

#include "lumarex/host_contract.h"
#include "lumarex/macro_runner.h"
#include "lumarex/menu_registry.h"
#include "lumarex/subclassing.h"

namespace lumarex {

namespace {

std::atomic<PFNWP> oldFrameProc{nullptr};

}  // namespace

void SubclassFrame(HWND frame) { SubclassWindowSavingPrevious(frame, FrameWindowProc, oldFrameProc); }

}  // namespace lumarex

extern "C" MRESULT EXPENTRY FrameWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) noexcept {
    if (msg == WM_COMMAND) {
        const USHORT command = SHORT1FROMMP(mp1);
        if (command >= lumarex::FIRST_ITEM_ID) {
            if (const lumarex::MenuEntry* entry = lumarex::FindMenuEntry(command)) {
                lumarex::StartMacro(hwnd, entry->macro);
                return nullptr;
            }
        }
    }
    return lumarex::PassOn(lumarex::oldFrameProc, hwnd, msg, mp1, mp2);
}
