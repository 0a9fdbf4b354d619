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
// Saving, Cancel). False when it stays open.
bool AskToClose(EditorWindow& window);

// Asks about every changed window in turn as AskToClose does, then closes them all; a Cancel
// (or a save that fails) closes none.
void AskToQuit();

}  // namespace editor
