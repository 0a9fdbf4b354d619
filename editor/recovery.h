// SPDX-License-Identifier: MIT
// Ending on SIGTERM, SIGINT and SIGHUP without losing changed texts.
//
// The three signals are blocked in every thread and taken by a thread of their own (so no
// handler of the interpreter's, installed by any thread, ever sees them). When one comes, the
// main loop writes a recovery copy of each changed window's text under
// $XDG_STATE_HOME/lumar (~/.local/state/lumar) and the editor ends by that signal. Should the
// main thread not get there in a few seconds (a profile still running at start), the editor
// ends anyway. The next start offers to restore the copies: each in a window of its own,
// changed and unsaved, so a recovered text reaches its file only by the user's Save.
#pragma once

namespace editor {

// First thing in main, before any other thread is started.
void WatchEndSignals();

// Writes the copies; false when one could not be written (said on the standard error).
bool WriteRecoveryCopies();

// Asks about the copies left by an editor that ended so; restores, discards or keeps them.
void OfferRecoveredTexts();

}  // namespace editor
