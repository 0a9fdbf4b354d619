// The host editor's windows: its server window and the editor frames it opens on request.
//
// The server window answers OPEN_FRAME_MESSAGE (mp1 a FrameRequest, mp2 a frame handle for
// REOPEN) with a frame handle, or 0. Frames come in kinds that differ in their procedure, so
// a test can tell which procedure a message reached: editor and viewer frames have the
// host's menu bar, bare frames have none. Each frame procedure says on the standard output
// which command reached it, counts WM_UPDATEFRAME and passes everything on to the frame class.
#pragma once

#include <string>

#include "platform/pm.h"

namespace host {

enum class FrameRequest : ULONG { EDITOR = 1, VIEWER = 2, BARE = 3, REOPEN = 4 };

// Registers the server class under `className` and makes the server window, a child of the
// desktop. NULLHANDLE on failure.
HWND CreateServerWindow(const std::string& className);

// Frames are numbered from 1 in the order they were opened.
int FrameNumber(HWND frame);   // 0 for a window that is not one of ours
HWND FrameHandle(int number);  // NULLHANDLE for a number not given out
int FrameCount();
int MenuUpdates(HWND frame);

// Destroys every frame, then the server window.
void DestroyEditorWindows(HWND server);

}  // namespace host
