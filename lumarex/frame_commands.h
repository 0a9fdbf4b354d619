// Commands at editor frames: a frame that received items is subclassed with FrameWindowProc,
// which runs the macro of a chosen registry item and passes everything else on.
//
// There is one saved procedure for all frames, the one the latest subclassing replaced: the
// host gives all its editor frames the same procedure, so any frame's will do.
#pragma once

#include "platform/pm.h"

namespace lumarex {

void SubclassFrame(HWND frame);

}  // namespace lumarex

// WM_COMMAND with the id of a registry entry starts that entry's macro and answers 0; every
// other message, and every other command id, goes to the saved procedure.
extern "C" MRESULT EXPENTRY FrameWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) noexcept;
