// SPDX-License-Identifier: MIT
// The window system: windows with classes, ids, parents and owners; window procedures and
// subclassing; synchronous messages; enumeration of a window's children; a frame class whose
// menu bar is its child FID_MENU; a menu class that keeps its items.
//
// It is a stand-in for the presentation services that LUMAREX and the host editor were written
// against, so names, values and message conventions are those services' own. There is no
// screen and no message queue: WinSendMsg calls the window's procedure on the calling thread.
// Every call may be made from any thread; the tables are guarded inside, and no lock is held
// while a window procedure runs, so a procedure may call back into the window system.
#pragma once

#include <cstdint>

#include "platform/os2def.h"

extern "C" {

typedef LHANDLE HWND;
typedef LHANDLE HAB;    // anchor block; this window system needs none, pass NULLHANDLE
typedef LHANDLE HENUM;  // an enumeration in progress
typedef PVOID MPARAM;
typedef PVOID MRESULT;
typedef MRESULT(EXPENTRY FNWP)(HWND, ULONG, MPARAM, MPARAM);
typedef FNWP* PFNWP;

// One item of a menu, as MM_INSERTITEM takes it and MM_QUERYITEM gives it back.
typedef struct _MENUITEM {
    SHORT iPosition;  // position in its menu; MIT_END appends
    USHORT afStyle;   // MIS_* bits
    USHORT afAttribute;
    USHORT id;         // command id, or the id of the submenu window
    HWND hwndSubMenu;  // menu window shown by a MIS_SUBMENU item
    ULONG hItem;       // application data, kept and handed back
} MENUITEM, *PMENUITEM;

}  // extern "C"

inline constexpr HWND NULLHANDLE = 0;

// Pseudo-windows that exist from the start: the root of all top-level windows, the parent of
// windows that are never shown (such as submenus), and the z-order positions for a new window.
inline constexpr HWND HWND_DESKTOP = 1;
inline constexpr HWND HWND_OBJECT = 2;
inline constexpr HWND HWND_TOP = 3;
inline constexpr HWND HWND_BOTTOM = 4;

// Messages.
inline constexpr ULONG WM_CREATE = 0x0001;
inline constexpr ULONG WM_DESTROY = 0x0002;
inline constexpr ULONG WM_COMMAND = 0x0020;
inline constexpr ULONG WM_UPDATEFRAME = 0x0042;
inline constexpr ULONG WM_USER = 0x1000;
inline constexpr ULONG MM_INSERTITEM = 0x0180;
inline constexpr ULONG MM_QUERYITEM = 0x0182;
inline constexpr ULONG MM_QUERYITEMCOUNT = 0x0184;
inline constexpr ULONG MM_QUERYITEMTEXT = 0x018B;
inline constexpr ULONG MM_ITEMIDFROMPOSITION = 0x0190;

// Menu item positions, results and styles.
inline constexpr SHORT MIT_END = -1;
inline constexpr SHORT MIT_ERROR = -1;
inline constexpr SHORT MIT_MEMERROR = -2;
inline constexpr USHORT MIS_TEXT = 0x0001;
inline constexpr USHORT MIS_SEPARATOR = 0x0004;
inline constexpr USHORT MIS_SUBMENU = 0x0010;

// WM_COMMAND's mp2 low half: where the command came from.
inline constexpr USHORT CMDSRC_PUSHBUTTON = 1;
inline constexpr USHORT CMDSRC_MENU = 2;
inline constexpr USHORT CMDSRC_ACCELERATOR = 3;

// Frames: the child id of the menu bar and the frame-control flag that names it.
inline constexpr ULONG FID_MENU = 0x8005;
inline constexpr ULONG FCF_MENU = 0x00000004;

// Window styles, WinQueryWindowPtr and WinQueryWindow indexes.
inline constexpr ULONG WS_VISIBLE = 0x80000000;
inline constexpr LONG QWP_PFNWP = -3;
inline constexpr LONG QW_OWNER = 4;
inline constexpr LONG QW_PARENT = 5;

// The window system's own classes are named by number: the pointer's high half is 0xffff and
// its low half the class number. WinQueryClassName reports them as "#1", "#4".
inline const PCSZ WC_FRAME = reinterpret_cast<PCSZ>(std::uintptr_t{0xffff0001});
inline const PCSZ WC_MENU = reinterpret_cast<PCSZ>(std::uintptr_t{0xffff0004});

// Packing and unpacking of message parameters and results. A short is widened with its sign,
// as a message result of MIT_ERROR must read back as -1 whichever half is looked at.
inline MPARAM MPFROMP(const void* p) { return const_cast<void*>(p); }
inline MPARAM MPFROMHWND(HWND h) {
    return reinterpret_cast<MPARAM>(static_cast<std::uintptr_t>(h));
}
inline MPARAM MPFROMLONG(ULONG l) {
    return reinterpret_cast<MPARAM>(static_cast<std::uintptr_t>(l));
}
inline MPARAM MPFROMSHORT(SHORT s) {
    return reinterpret_cast<MPARAM>(static_cast<std::uintptr_t>(static_cast<std::intptr_t>(s)));
}
inline MPARAM MPFROM2SHORT(USHORT low, USHORT high) {
    return MPFROMLONG((static_cast<ULONG>(high) << 16) | low);
}
inline ULONG LONGFROMMP(MPARAM mp) {
    return static_cast<ULONG>(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(mp)));
}
inline USHORT SHORT1FROMMP(MPARAM mp) { return static_cast<USHORT>(LONGFROMMP(mp) & 0xffff); }
inline USHORT SHORT2FROMMP(MPARAM mp) { return static_cast<USHORT>(LONGFROMMP(mp) >> 16); }
inline HWND HWNDFROMMP(MPARAM mp) {
    return static_cast<HWND>(reinterpret_cast<std::uintptr_t>(mp));
}
inline PVOID PVOIDFROMMP(MPARAM mp) { return mp; }

inline MRESULT MRFROMLONG(ULONG l) { return MPFROMLONG(l); }
inline MRESULT MRFROMSHORT(SHORT s) { return MPFROMSHORT(s); }
inline MRESULT MRFROMHWND(HWND h) { return MPFROMHWND(h); }
inline ULONG LONGFROMMR(MRESULT mr) { return LONGFROMMP(mr); }
inline SHORT SHORT1FROMMR(MRESULT mr) { return static_cast<SHORT>(SHORT1FROMMP(mr)); }
inline HWND HWNDFROMMR(MRESULT mr) { return HWNDFROMMP(mr); }

extern "C" {

// Classes. Registering a name again replaces its procedure.
PLATFORM_API BOOL APIENTRY WinRegisterClass(HAB hab, PCSZ class_name, PFNWP proc, ULONG style,
                                            ULONG window_data_bytes);

// Windows. A new window goes in front of its siblings (HWND_TOP) or behind them (HWND_BOTTOM);
// it receives WM_CREATE before WinCreateWindow returns, and a non-zero answer undoes it.
PLATFORM_API HWND APIENTRY WinCreateWindow(HWND parent, PCSZ class_name, PCSZ text, ULONG style,
                                           LONG x, LONG y, LONG cx, LONG cy, HWND owner,
                                           HWND insert_behind, ULONG id, PVOID control_data,
                                           PVOID pres_params);
// Destroys the window and its children (WM_DESTROY reaches each before it goes).
PLATFORM_API BOOL APIENTRY WinDestroyWindow(HWND hwnd);
PLATFORM_API BOOL APIENTRY WinIsWindow(HAB hab, HWND hwnd);
PLATFORM_API HWND APIENTRY WinWindowFromID(HWND parent, ULONG id);
PLATFORM_API HWND APIENTRY WinQueryWindow(HWND hwnd, LONG code);
PLATFORM_API BOOL APIENTRY WinQueryWindowProcess(HWND hwnd, PPID pid, PTID tid);
// Copies the class name, cut to fit with its NUL, and returns the characters copied.
PLATFORM_API LONG APIENTRY WinQueryClassName(HWND hwnd, LONG buffer_size, PCHAR buffer);

// Procedures. QWP_PFNWP is the only index; any other gives null.
PLATFORM_API PVOID APIENTRY WinQueryWindowPtr(HWND hwnd, LONG index);
// Puts a new procedure on the window and returns the one it replaced (null on failure).
PLATFORM_API PFNWP APIENTRY WinSubclassWindow(HWND hwnd, PFNWP proc);
PLATFORM_API MRESULT APIENTRY WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
PLATFORM_API MRESULT APIENTRY WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Enumeration of the children of a window as they stand at WinBeginEnumWindows, front first.
// Windows destroyed meanwhile are passed over.
PLATFORM_API HENUM APIENTRY WinBeginEnumWindows(HWND parent);
PLATFORM_API HWND APIENTRY WinGetNextWindow(HENUM henum);
PLATFORM_API BOOL APIENTRY WinEndEnumWindows(HENUM henum);

}  // extern "C"
