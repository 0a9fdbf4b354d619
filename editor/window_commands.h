// SPDX-License-Identifier: MIT
// The editor's own commands (File, Edit and Help) at a window, and closing with a question.
//
// A command reaches the editor through the frame's procedure while the menu item's signal is
// being delivered, so it is run from the main loop just after, when closing the window (and
// destroying the menu whose item was chosen) is safe.
#pragma once

#include "editor/editor_window.h"
#include "host/editor_windows.h"

namespace editor {

// The frame listener of the host core: queues command `id` for the frame's window.
void QueueHostCommand(HWND frame, host::FrameRequest kind, USHORT id);

// Closes the window; a modified one asks first whether to save it (Save, Close without
// Saving, Cancel), and one whose macros run whether to stop them (Stop them and close,
// Cancel). Its macros are then halted (as Macros > Stop does) and the window closes once the
// last of them has ended, from the main loop, the status line saying it waits meanwhile; so a
// macro in the middle of writing a file finishes that file first. False when it stays open
// (also while it waits for its macros).
bool AskToClose(EditorWindow& window);

// Asks about every changed window in turn as AskToClose does, then, when macros run in any
// window, whether to stop them all; then halts them and closes every window once every macro
// has ended. A Cancel (or a save that fails) at any question closes and halts nothing.
void AskToQuit();

// The window's count of running macros changed (macros_running): a window waiting for its
// macros to end closes when none runs.
void MacroRunsChanged(EditorWindow& window);

}  // namespace editor
