// SPDX-License-Identifier: MIT
// What LUMAREX and the host editor agree on.
//
// The host owns a top-level window of class SERVER_CLASS_NAME and answers OPEN_FRAME_MESSAGE
// there with the handle of a new editor frame (or 0); LUMAREX fills such frames' menu bars
// with the registered items. Class names and menu titles are compared by
// EqualIgnoringAsciiCase.
//
// Ids: one menu bar and its submenus share a 16-bit id space between the host, the platform
// and LUMAREX, so it is cut into ranges that never overlap:
//
//   1 .. 1499         the host's own commands and submenus (below FIRST_ITEM_ID)
//   1500 .. 1999      registry items, first part
//   2000 .. 9999      LUMAREX's submenus, numbered afresh in each menu bar
//   10000 .. 32767    registry items, second part
//   32768 .. 33023    the platform's frame-control ids (FID_MENU and its kind)
//   33024 .. 65534    registry items, third part
//   65535             never given: it reads back as MIT_ERROR
//
// Registry items take the ids of ITEM_ID_RANGES in order, each once; when none is left no
// item is registered. A frame holds at most SUBMENUS_PER_MENU_BAR submenus of LUMAREX's.
#pragma once

#include <array>
#include <cstddef>
#include <cstdio>
#include <string_view>

#include "platform/pm.h"

namespace lumarex {

inline constexpr const char* SERVER_CLASS_NAME = "LUMAR_SERVER";

// The one argument a macro receives: "?HWND" and its frame's handle as exactly 8 lower-case
// hexadecimal digits with leading zeros (13 characters). The host reads it back in the host
// functions that macros call with it.
inline constexpr std::string_view WINDOW_TEXT_PREFIX = "?HWND";
inline constexpr std::size_t WINDOW_TEXT_DIGITS = 8;
inline constexpr std::size_t WINDOW_TEXT_LENGTH = WINDOW_TEXT_PREFIX.size() + WINDOW_TEXT_DIGITS;
// Writes the window text of frame, with its NUL, into text.
inline void FormatWindowText(HWND frame, char (&text)[WINDOW_TEXT_LENGTH + 1]) {
    std::snprintf(text, sizeof text, "%.*s%08lx", static_cast<int>(WINDOW_TEXT_PREFIX.size()),
                  WINDOW_TEXT_PREFIX.data(), static_cast<unsigned long>(frame) & 0xffffffffUL);
}
inline constexpr ULONG OPEN_FRAME_MESSAGE = WM_USER + 1;

// Messages at an editor frame about the macros started from it:
//
//   MACRO_OUTPUT_MESSAGE  LUMAREX to the frame, on the macro's thread: mp1 a const
//                         MacroOutput*, valid while the message is sent: a line the macro
//                         wrote, or the interpreter or LUMAREX wrote about it. Answer ignored.
//   MACRO_RUNS_MESSAGE    LUMAREX to the frame, whenever the number changes: mp1 the number of
//                         macros started from the frame that run now. Answer ignored.
//   HALT_MACROS_MESSAGE   the host to the frame: halt every macro started from the frame that
//                         runs now (each ends with the HALT condition, or runs its handler for
//                         it). Answers how many were asked to halt.
//
// A frame LUMAREX never subclassed runs no macros: the host's own procedure answers 0.
inline constexpr ULONG MACRO_OUTPUT_MESSAGE = WM_USER + 2;
inline constexpr ULONG MACRO_RUNS_MESSAGE = WM_USER + 3;
inline constexpr ULONG HALT_MACROS_MESSAGE = WM_USER + 4;

enum class MacroOutputKind : ULONG {
    SAY,    // a line the macro said
    ERROR,  // the interpreter's error or trace line, or LUMAREX's report that it could not run
};

struct MacroOutput {
    const char* menuTitle;  // the chosen item's submenu title and text, as registered
    const char* itemText;
    MacroOutputKind kind;
    const char* text;  // the line, without its line end; not NUL-terminated
    std::size_t length;
};

inline constexpr USHORT FIRST_ITEM_ID = 1500;
inline constexpr USHORT FIRST_SUBMENU_ID = 2000;
inline constexpr USHORT LAST_SUBMENU_ID = 9999;
inline constexpr USHORT FIRST_FRAME_CONTROL_ID = 0x8000;
inline constexpr USHORT LAST_FRAME_CONTROL_ID = 0x80ff;
inline constexpr USHORT UNUSABLE_ID = 0xffff;

inline constexpr std::size_t SUBMENUS_PER_MENU_BAR = LAST_SUBMENU_ID - FIRST_SUBMENU_ID + 1;

struct IdRange {
    USHORT first;
    USHORT last;
};

inline constexpr std::array<IdRange, 3> ITEM_ID_RANGES = {{
    {FIRST_ITEM_ID, FIRST_SUBMENU_ID - 1},
    {LAST_SUBMENU_ID + 1, FIRST_FRAME_CONTROL_ID - 1},
    {LAST_FRAME_CONTROL_ID + 1, UNUSABLE_ID - 1},
}};

constexpr std::size_t CountItemIds() {
    std::size_t count = 0;
    for (const IdRange& range : ITEM_ID_RANGES) count += range.last - range.first + 1u;
    return count;
}
// How many items can ever be registered in one process.
inline constexpr std::size_t ITEM_IDS = CountItemIds();

static_assert(FID_MENU >= FIRST_FRAME_CONTROL_ID && FID_MENU <= LAST_FRAME_CONTROL_ID);
static_assert(ITEM_ID_RANGES[0].last < FIRST_SUBMENU_ID &&
                  ITEM_ID_RANGES[1].first > LAST_SUBMENU_ID &&
                  ITEM_ID_RANGES[1].last < FIRST_FRAME_CONTROL_ID &&
                  ITEM_ID_RANGES[2].first > LAST_FRAME_CONTROL_ID &&
                  ITEM_ID_RANGES[2].last < UNUSABLE_ID,
              "item ids never reach submenu, frame-control or unusable ids");
static_assert(ITEM_IDS == 55779);

// Equal when of the same length and equal byte for byte once the ASCII letters A to Z are
// taken as a to z. Other bytes, letters with accents included, must match exactly.
constexpr char FoldAsciiCase(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldAsciiCase(a[i]) != FoldAsciiCase(b[i])) return false;
    return true;
}

}  // namespace lumarex
