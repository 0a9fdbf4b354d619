// SPDX-License-Identifier: MIT
// lumarex_bench: how fast LUMAREX fills editor frames and the window layer makes and destroys
// windows, the work an editor that stays open for days does on its own thread.
//
//   frame fills    a registry of T titles with ITEMS_PER_TITLE items each (T = 10, 100, 1000);
//                  each round makes a frame with the host's three submenus, fills it with every
//                  item, and destroys it; reported as frames per second.
//   windows        WINDOWS top-level frames made, enumerated once, and destroyed, first in the
//                  order they were made, then a second set newest first; reported as the time
//                  of each step and windows per second.
//   late items     LATE_ITEMS items registered one by one under one title while F frames are
//                  open (F = 1, 10), each going into every open frame as it is registered, as
//                  LUMARExAddMenuItem does; reported as microseconds per item; then a new
//                  frame filled with all of them. The frames' bars hold the 1000 titles of the
//                  fills above: each item's fill reads the bar once, and reading one of its
//                  items finds it by id, so this is the case of a bar with very many titles.
//
// Everything runs in this process on the library's own code (lumarex_core and the platform
// library), without the interpreter. Each figure is the best of ROUNDS runs.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "lumarex/frame_menus.h"
#include "lumarex/registry.h"
#include "platform/pm.h"

namespace {

constexpr int ITEMS_PER_TITLE = 2;
constexpr int WINDOWS = 40000;
constexpr int LATE_ITEMS = 10000;
constexpr int ROUNDS = 3;
constexpr double MIN_SECONDS_PER_FIGURE = 0.5;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

void Insert(HWND menu, USHORT id, USHORT style, HWND submenu, const char* text) {
    const MENUITEM item{MIT_END, style, 0, id, submenu, 0};
    WinSendMsg(menu, MM_INSERTITEM, MPFROMP(&item), MPFROMP(text));
}

// A frame with a menu bar like the host's: File, Edit, Help, a few items each.
HWND NewEditorFrame() {
    const HWND frame = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "", 0, 0, 0, 0, 0, NULLHANDLE,
                                       HWND_TOP, 0, nullptr, nullptr);
    const HWND bar = WinCreateWindow(frame, WC_MENU, "", 0, 0, 0, 0, 0, frame, HWND_TOP, FID_MENU,
                                     nullptr, nullptr);
    const char* titles[] = {"~File", "~Edit", "~Help"};
    for (USHORT i = 0; i < 3; ++i) {
        const auto id = static_cast<USHORT>(10 + i);
        const HWND submenu = WinCreateWindow(HWND_OBJECT, WC_MENU, "", 0, 0, 0, 0, 0, bar, HWND_TOP,
                                             id, nullptr, nullptr);
        for (USHORT k = 1; k <= 4; ++k)
            Insert(submenu, static_cast<USHORT>(100 * (i + 1) + k), MIS_TEXT, NULLHANDLE, "item");
        Insert(bar, id, MIS_SUBMENU | MIS_TEXT, submenu, titles[i]);
    }
    return frame;
}

void RegisterUpTo(int& registeredTitles, int titles) {
    for (; registeredTitles < titles; ++registeredTitles) {
        const std::string title = "Title " + std::to_string(registeredTitles + 1);
        for (int k = 0; k < ITEMS_PER_TITLE; ++k)
            lumarex::AddMenuEntry(title, "Item " + std::to_string(k + 1), "/* */");
    }
}

double FramesPerSecond() {
    double best = 0;
    for (int round = 0; round < ROUNDS; ++round) {
        int frames = 0;
        const Clock::time_point start = Clock::now();
        do {
            const HWND frame = NewEditorFrame();
            lumarex::AddItemsToFrame(frame);
            WinDestroyWindow(frame);
            ++frames;
        } while (Seconds(start) < MIN_SECONDS_PER_FIGURE / ROUNDS);
        best = std::max(best, frames / Seconds(start));
    }
    return best;
}

struct WindowTimes {
    double create = 1e9;
    double enumerate = 1e9;
    double destroyOldestFirst = 1e9;
    double destroyNewestFirst = 1e9;
};

std::vector<HWND> MakeFrames() {
    std::vector<HWND> frames(WINDOWS);
    for (HWND& frame : frames)
        frame = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "", 0, 0, 0, 0, 0, NULLHANDLE, HWND_TOP, 0,
                                nullptr, nullptr);
    return frames;
}

WindowTimes TimeWindows() {
    WindowTimes best;
    for (int round = 0; round < ROUNDS; ++round) {
        Clock::time_point start = Clock::now();
        std::vector<HWND> frames = MakeFrames();
        best.create = std::min(best.create, Seconds(start));

        start = Clock::now();
        int seen = 0;
        const HENUM henum = WinBeginEnumWindows(HWND_DESKTOP);
        while (WinGetNextWindow(henum) != NULLHANDLE) ++seen;
        WinEndEnumWindows(henum);
        best.enumerate = std::min(best.enumerate, Seconds(start));
        if (seen < WINDOWS)
            std::fprintf(stderr, "enumeration met %d of %d windows\n", seen, WINDOWS);

        start = Clock::now();
        for (HWND frame : frames) WinDestroyWindow(frame);
        best.destroyOldestFirst = std::min(best.destroyOldestFirst, Seconds(start));

        frames = MakeFrames();
        start = Clock::now();
        for (auto it = frames.rbegin(); it != frames.rend(); ++it) WinDestroyWindow(*it);
        best.destroyNewestFirst = std::min(best.destroyNewestFirst, Seconds(start));
    }
    return best;
}

struct LateItems {
    double microsecondsPerItem;
    double newFrameMilliseconds;
};

LateItems TimeLateItems(int openFrames, const std::string& title) {
    std::vector<HWND> frames;
    for (int i = 0; i < openFrames; ++i) {
        frames.push_back(NewEditorFrame());
        lumarex::AddItemsToFrame(frames.back());
    }
    Clock::time_point start = Clock::now();
    for (int k = 0; k < LATE_ITEMS; ++k) {
        lumarex::AddMenuEntry(title, "Late " + std::to_string(k + 1), "/* */");
        lumarex::AddNewItemsToOpenFrames();
    }
    LateItems times{Seconds(start) * 1e6 / LATE_ITEMS, 0};
    start = Clock::now();
    const HWND fresh = NewEditorFrame();
    lumarex::AddItemsToFrame(fresh);
    times.newFrameMilliseconds = Seconds(start) * 1000.0;
    WinDestroyWindow(fresh);
    for (HWND frame : frames) WinDestroyWindow(frame);
    return times;
}

}  // namespace

int main() {
    std::printf("LUMAREX frame fills (%d items per title, host bar of 3 submenus), best of %d:\n",
                ITEMS_PER_TITLE, ROUNDS);
    std::printf("  %8s  %8s  %14s  %12s\n", "titles", "items", "frames/s", "ms/frame");
    int registeredTitles = 0;
    for (int titles : {10, 100, 1000}) {
        RegisterUpTo(registeredTitles, titles);
        const double rate = FramesPerSecond();
        std::printf("  %8d  %8d  %14.1f  %12.3f\n", titles, titles * ITEMS_PER_TITLE, rate,
                    1000.0 / rate);
    }
    const WindowTimes times = TimeWindows();
    std::printf("Window layer, %d top-level frames, best of %d:\n", WINDOWS, ROUNDS);
    const struct {
        const char* step;
        double seconds;
    } rows[] = {{"create", times.create},
                {"enumerate", times.enumerate},
                {"destroy oldest first", times.destroyOldestFirst},
                {"destroy newest first", times.destroyNewestFirst}};
    std::printf("  %-22s  %10s  %14s\n", "step", "ms", "windows/s");
    for (const auto& row : rows)
        std::printf("  %-22s  %10.2f  %14.0f\n", row.step, row.seconds * 1000.0,
                    WINDOWS / row.seconds);
    std::printf("Late items, %d registered under one title while frames are open:\n", LATE_ITEMS);
    std::printf("  %12s  %12s  %26s\n", "open frames", "us/item", "new frame filled, ms (all)");
    for (int open : {1, 10}) {
        const LateItems late = TimeLateItems(open, "Late " + std::to_string(open));
        std::printf("  %12d  %12.2f  %26.2f\n", open, late.microsecondsPerItem,
                    late.newFrameMilliseconds);
    }
    return 0;
}
