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
#include "platform/pm.h"

namespace host {

enum class FrameRequest : ULONG { EDITOR = 1, VIEWER = 2, BARE = 3, REOPEN = 4 };

// What a front end's frames are made of; set once, before the server window is made.
struct FrameSetup {
    MenuTable menus;
    // A command that reached the host's frame procedure, on the thread that sent it; may be null.
    void (*command)(HWND frame, FrameRequest kind, USHORT id);
};
void SetFrameSetup(const FrameSetup& setup);

// Registers the server class under `className` and makes the server window, a child of the
// desktop. NULLHANDLE on failure (or when one exists already).
HWND CreateServerWindow(const std::string& className);
HWND ServerWindow();  // NULLHANDLE before CreateServerWindow succeeded

// Sends OPEN_FRAME_MESSAGE to the server window: the frame it answered, or NULLHANDLE.
HWND AskForFrame(FrameRequest request, HWND existing = NULLHANDLE);

// Destroys an open frame. False for a window that is not an open frame of ours.
bool CloseFrame(HWND frame);

// Frames are numbered from 1 in the order they were opened; a closed frame keeps its number.
int FrameNumber(HWND frame);   // 0 for a window that is not an open frame of ours
HWND FrameHandle(int number);  // NULLHANDLE for a number not given out or a closed frame
int MenuUpdates(HWND frame);

// Destroys every frame, then the server window.
void DestroyEditorWindows();

}  // namespace host
