// Undo and redo for a GtkTextBuffer, which has none of its own in GTK 3.
//
// The history records every change of the buffer as it is made: an insertion (where, what)
// or a deletion (where, what was there), positions in characters. Changes made inside one
// user action (a key press, a paste, a macro's whole replacement of the text) form one step;
// a change outside any user action is a step of its own. Undo takes back the last step's
// changes in reverse order and moves the step to the redo list; a new change clears that
// list. Changes that undo and redo make themselves are not recorded.
#pragma once

#include <gtk/gtk.h>

#include <string>
#include <vector>

namespace editor {

struct BufferChange {
    bool inserted;       // true: `text` went in at `offset`; false: it was deleted from there
    int offset;          // in characters
    std::string text;
};

struct UndoHistory {
    std::vector<std::vector<BufferChange>> undoSteps;  // oldest first
    std::vector<std::vector<BufferChange>> redoSteps;  // most recently undone last
    int userActionDepth = 0;   // begin-user-action minus end-user-action seen
    bool stepOpen = false;     // the current user action has its step on undoSteps already
    bool replaying = false;    // undo or redo is changing the buffer
};

// Starts recording the buffer's changes into the history, which must outlive the buffer's
// signals (it is disconnected when the buffer goes).
void AttachUndoHistory(GtkTextBuffer* buffer, UndoHistory* history);

// False when there is nothing to undo or redo.
bool Undo(GtkTextBuffer* buffer, UndoHistory* history);
bool Redo(GtkTextBuffer* buffer, UndoHistory* history);

}  // namespace editor
