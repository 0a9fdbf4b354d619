// The installed window service and the window text of a frame.
#include "host/window_service.h"

#include <atomic>
#include <charconv>
#include <cctype>
#include <cstdio>

namespace host {

namespace {

std::atomic<WindowService> installed{nullptr};

constexpr std::string_view WINDOW_PREFIX = "?HWND";
constexpr std::size_t HANDLE_DIGITS = 8;
constexpr int HEXADECIMAL = 16;

}  // namespace

void SetWindowService(WindowService service) { installed.store(service); }

WindowAnswer AskWindows(WindowRequest& request) {
    const WindowService service = installed.load();
    return service != nullptr ? service(request) : WindowAnswer::NO_WINDOW;
}

std::string WindowText(HWND frame) {
    char text[WINDOW_PREFIX.size() + HANDLE_DIGITS + 1];
    std::snprintf(text, sizeof text, "?HWND%08lx", frame & 0xffffffffUL);
    return text;
}

bool FrameFromWindowText(std::string_view text, HWND& frame) {
    if (text.size() != WINDOW_PREFIX.size() + HANDLE_DIGITS || text.substr(0, WINDOW_PREFIX.size()) != WINDOW_PREFIX)
        return false;
    const char* digits = text.data() + WINDOW_PREFIX.size();
    for (std::size_t i = 0; i < HANDLE_DIGITS; ++i)
        if (std::isxdigit(static_cast<unsigned char>(digits[i])) == 0) return false;
    unsigned long value = 0;
    std::from_chars(digits, digits + HANDLE_DIGITS, value, HEXADECIMAL);
    frame = static_cast<HWND>(value);
    return frame != NULLHANDLE;
}

}  // namespace host
