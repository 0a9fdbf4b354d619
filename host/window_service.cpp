// SPDX-License-Identifier: MIT
// The installed window service and the window text of a frame.
#include "host/window_service.h"

#include "lumarex/host_contract.h"

#include <atomic>
#include <charconv>
#include <cctype>
#include <cstdio>

namespace host {

namespace {

// Holds the one function that answers window requests, and turns frame handles into window texts
// and back. AskWindows runs that function on the calling thread and passes the request by
// reference, so results come back in the same record.
std::atomic<WindowService> installed{nullptr};

using lumarex::WINDOW_TEXT_DIGITS;
using lumarex::WINDOW_TEXT_PREFIX;
constexpr int HEXADECIMAL = 16;

}  // namespace

void SetWindowService(WindowService service) { installed.store(service); }

WindowAnswer AskWindows(WindowRequest& request) {
    // Loaded once, so the null test and the call use the same pointer.
    const WindowService service = installed.load();
    return service != nullptr ? service(request) : WindowAnswer::NO_WINDOW;
}

std::string WindowText(HWND frame) {
    char text[lumarex::WINDOW_TEXT_LENGTH + 1];
    lumarex::FormatWindowText(frame, text);
    return text;
}

bool FrameFromWindowText(std::string_view text, HWND& frame) {
    if (text.size() != lumarex::WINDOW_TEXT_LENGTH || !text.starts_with(WINDOW_TEXT_PREFIX))
        return false;
    const char* digits = text.data() + WINDOW_TEXT_PREFIX.size();
    // Checked beforehand because from_chars() stops quietly at the first bad character: "12g"
    // would read as 0x12.
    for (std::size_t i = 0; i < WINDOW_TEXT_DIGITS; ++i)
        if (std::isxdigit(static_cast<unsigned char>(digits[i])) == 0) return false;
    unsigned long value = 0;
    std::from_chars(digits, digits + WINDOW_TEXT_DIGITS, value, HEXADECIMAL);
    frame = static_cast<HWND>(value);
    // Eight zeros parse, but name no frame.
    return frame != NULLHANDLE;
}

}  // namespace host
