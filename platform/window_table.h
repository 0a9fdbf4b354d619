// SPDX-License-Identifier: MIT
// The window system's state: registered classes, live windows and enumerations in progress,
// all behind one lock. Only the window calls (win_*.cpp) reach in here.
//
// Callers take the lock with LockTables(), read or change what they need, and let it go before
// they call any window procedure; a procedure is copied out of its record, never called
// through it. A window being destroyed stays in the table, marked, until its WM_DESTROY has
// been delivered, and counts as gone for every other call from the moment it is marked.
//
// A window's children are a linked list, and each child keeps its place in its parent's list,
// so that creating a window (in front of or behind its siblings) and destroying one take
// constant time however many siblings it has; enumeration copies the list, in linear time.
#pragma once

#include <list>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/pm.h"

namespace platform {

struct ClassRecord {
    PFNWP proc = nullptr;
    ULONG style = 0;
};

struct WindowRecord {
    HWND handle = NULLHANDLE;
    std::string class_name;
    PFNWP proc = nullptr;  // changed by WinSubclassWindow
    HWND parent = NULLHANDLE;
    HWND owner = NULLHANDLE;
    ULONG id = 0;
    ULONG style = 0;
    std::string text;
    PID pid = 0;  // process and thread that created the window
    TID tid = 0;
    std::list<HWND> children;                   // front (HWND_TOP) first
    std::list<HWND>::iterator place_in_parent;  // this window in its parent's children
    bool destroying = false;
};

struct Enumeration {
    std::vector<HWND> windows;  // the children as they stood when it began
    std::size_t next = 0;
};

struct WindowTables {
    std::mutex lock;
    std::map<std::string, ClassRecord> classes;
    std::unordered_map<HWND, WindowRecord> windows;
    std::unordered_map<HENUM, Enumeration> enumerations;
    HWND next_handle = 0x100;  // handles below this are the pseudo-windows and never reused
    HENUM next_enumeration = 1;
};

// The tables, built on first use with the desktop and object windows and the frame and menu
// classes already in place.
WindowTables& Tables();
std::unique_lock<std::mutex> LockTables();

// A live window (not being destroyed), or null; call with the lock held.
WindowRecord* FindWindow(WindowTables& tables, HWND hwnd);

// The name a class is registered under: a numbered class pointer (WC_FRAME, WC_MENU) reads as
// "#<number>", anything else as the text it points to. Empty for null.
std::string ClassNameFrom(PCSZ class_name);

}  // namespace platform
