// Subclassing with the replaced procedure saved before the new one can run.
#include "lumarex/subclassing.h"

namespace lumarex {

SubclassResult SubclassWindowSavingPrevious(HWND hwnd, PFNWP ours, std::atomic<PFNWP>& saved) {
    auto current = reinterpret_cast<PFNWP>(WinQueryWindowPtr(hwnd, QWP_PFNWP));
    if (current == ours) return SubclassResult::ALREADY_OURS;
    if (current == nullptr) return SubclassResult::FAILED;
    // Messages may arrive on the window's thread as soon as the subclassing takes effect, so
    // PassOn must find a procedure before that.
    saved.store(current, std::memory_order_release);
    PFNWP replaced = WinSubclassWindow(hwnd, ours);
    if (replaced == nullptr) return SubclassResult::FAILED;
    if (replaced == ours) return SubclassResult::ALREADY_OURS;
    // Had another procedure been put on since the query, keeping current would skip it.
    saved.store(replaced, std::memory_order_release);
    return SubclassResult::SUBCLASSED;
}

MRESULT PassOn(const std::atomic<PFNWP>& saved, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // One load serves both the null test and the call, so the two cannot see different values.
    PFNWP previous = saved.load(std::memory_order_acquire);
    return previous != nullptr ? previous(hwnd, msg, mp1, mp2) : WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace lumarex
