// SPDX-License-Identifier: MIT
// The host editor's windows: its server window and the editor frames it opens on request.
//
// The server window answers OPEN_FRAME_MESSAGE (mp1 a FrameRequest, mp2 a frame handle for
// REOPEN) with a frame handle, or 0. Frames come in kinds that differ in their procedure, so
// a test can tell which procedure a message reached: editor and viewer frames have the
// front end's menu bar, bare frames have none. A command that reaches the host's frame
// procedure (one LUMAREX did not take) goes to the front end's listener, then on to the
// frame class. Both front ends open every editor window this way, so LUMAREX fills each one.
#pragma once

#include <string>

#include "host/host_menus.h"
#include "lumarex/host_contract.h"
#include "platform/pm.h"

namespace host {

enum class FrameRequest : ULONG { EDITOR = 1, VIEWER = 2, BARE = 3, REOPEN = 4 };

// What a front end's frames are made of; set once, before the server window is made. Each
// listener is called on the thread that sent the message, and may be null.
struct FrameSetup {
    MenuTable menus;
    // A command that reached the host's frame procedure.
    void (*command)(HWND frame, FrameRequest kind, USHORT id) = nullptr;
    // LUMAREX changed the frame's menu bar (WM_UPDATEFRAME).
    void (*menu_updated)(HWND frame) = nullptr;
    // A line a macro started from the frame wrote (MACRO_OUTPUT_MESSAGE, on the macro's thread).
    void (*macro_output)(HWND frame, const lumarex::MacroOutput& output) = nullptr;
    // The number of the frame's running macros changed (MACRO_RUNS_MESSAGE); the listener
    // must not wait for a macro.
    void (*macro_runs)(HWND frame, ULONG running) = nullptr;
};
void SetFrameSetup(const FrameSetup& setup);

// Registers the server class under `class_name` and makes the server window, a child of the
// desktop. NULLHANDLE on failure (or when one exists already).
HWND CreateServerWindow(const std::string& class_name);
HWND ServerWindow();  // NULLHANDLE before CreateServerWindow succeeded

// Sends OPEN_FRAME_MESSAGE to the server window: the frame it answered, or NULLHANDLE.
HWND AskForFrame(FrameRequest request, HWND existing = NULLHANDLE);

// Asks LUMAREX to halt the macros started from the frame (HALT_MACROS_MESSAGE); answers how
// many were asked to halt.
ULONG HaltFrameMacros(HWND frame);

// Destroys an open frame. False for a window that is not an open frame of ours.
bool CloseFrame(HWND frame);

// Frames are numbered from 1 in the order they were opened; a closed frame keeps its number.
int FrameNumber(HWND frame);   // 0 for a window that is not an open frame of ours
HWND FrameHandle(int number);  // NULLHANDLE for a number not given out or a closed frame
int MenuUpdates(HWND frame);

// Destroys every frame, then the server window.
void DestroyEditorWindows();

}  // namespace host
