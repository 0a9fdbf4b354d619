// Recording a buffer's changes from its signals, and playing steps back.
//
// The handlers run before the buffer's default handlers, so a deletion's text can still be
// read and the iterators are valid.
#include "editor/undo_history.h"

namespace editor {

namespace {

// Turns buffer signals into steps and plays them back through the same buffer. The insert and
// delete handlers pass each change to Record, which joins it to the open step or starts a new one;
// the user action handlers decide where steps begin. Replay moves one step between the two lists
// while `replaying` keeps Record from taking the buffer's own echo as new changes.
void Record(UndoHistory* history, BufferChange change) {
    if (history->replaying) return;
    history->redoSteps.clear();
    if (history->userActionDepth > 0 && history->stepOpen) {
        history->undoSteps.back().push_back(std::move(change));
        return;
    }
    history->undoSteps.push_back({std::move(change)});
    history->stepOpen = history->userActionDepth > 0;
}

void OnInsert(GtkTextBuffer*, GtkTextIter* where, gchar* text, gint length, gpointer data) {
    // `length` counts bytes, while the offset counts characters; the text need not end in a NUL.
    Record(static_cast<UndoHistory*>(data),
           {true, gtk_text_iter_get_offset(where), std::string(text, static_cast<std::size_t>(length))});
}

void OnDelete(GtkTextBuffer*, GtkTextIter* start, GtkTextIter* end, gpointer data) {
    // A slice keeps a placeholder character for embedded images, so the recorded text is as long
    // in characters as the deleted range.
    gchar* text = gtk_text_iter_get_slice(start, end);
    Record(static_cast<UndoHistory*>(data), {false, gtk_text_iter_get_offset(start), text});
    g_free(text);
}

void OnBeginUserAction(GtkTextBuffer*, gpointer data) {
    auto* history = static_cast<UndoHistory*>(data);
    // Only the outermost action starts a new step; nested ones add to it.
    if (history->userActionDepth++ == 0) history->stepOpen = false;
}

void OnEndUserAction(GtkTextBuffer*, gpointer data) {
    auto* history = static_cast<UndoHistory*>(data);
    if (history->userActionDepth > 0) --history->userActionDepth;
}

// Makes or takes back one change; `forward` makes it as it was recorded.
void Apply(GtkTextBuffer* buffer, const BufferChange& change, bool forward) {
    GtkTextIter start;
    gtk_text_buffer_get_iter_at_offset(buffer, &start, change.offset);
    // Redoing an insertion and undoing a deletion both put text in; the other two cases take it
    // out.
    if (change.inserted == forward) {
        gtk_text_buffer_insert(buffer, &start, change.text.data(), static_cast<gint>(change.text.size()));
        gtk_text_buffer_place_cursor(buffer, &start);
    } else {
        GtkTextIter end;
        // Offsets are in characters, so the byte size would reach too far: "é" at offset 5 is two
        // bytes but ends at 6.
        const auto characters = g_utf8_strlen(change.text.data(), static_cast<gssize>(change.text.size()));
        gtk_text_buffer_get_iter_at_offset(buffer, &end, change.offset + static_cast<gint>(characters));
        gtk_text_buffer_delete(buffer, &start, &end);
        gtk_text_buffer_place_cursor(buffer, &start);
    }
}

bool Replay(GtkTextBuffer* buffer, UndoHistory* history, bool forward) {
    auto& from = forward ? history->redoSteps : history->undoSteps;
    auto& to = forward ? history->undoSteps : history->redoSteps;
    if (from.empty()) return false;
    std::vector<BufferChange> step = std::move(from.back());
    from.pop_back();
    history->replaying = true;
    if (forward) {
        for (const BufferChange& change : step) Apply(buffer, change, true);
    } else {
        // Each offset holds only for the text as it was at that change. If "abc" at 0 was replaced
        // by "xy", "xy" must go before "abc" returns.
        for (auto change = step.rbegin(); change != step.rend(); ++change) Apply(buffer, *change, false);
    }
    history->replaying = false;
    // The step on top of undoSteps is now another one, so a change later in the same user action
    // must not join it.
    history->stepOpen = false;
    to.push_back(std::move(step));
    return true;
}

}  // namespace

void AttachUndoHistory(GtkTextBuffer* buffer, UndoHistory* history) {
    g_signal_connect(buffer, "insert-text", G_CALLBACK(OnInsert), history);
    g_signal_connect(buffer, "delete-range", G_CALLBACK(OnDelete), history);
    g_signal_connect(buffer, "begin-user-action", G_CALLBACK(OnBeginUserAction), history);
    g_signal_connect(buffer, "end-user-action", G_CALLBACK(OnEndUserAction), history);
}

bool Undo(GtkTextBuffer* buffer, UndoHistory* history) { return Replay(buffer, history, false); }
bool Redo(GtkTextBuffer* buffer, UndoHistory* history) { return Replay(buffer, history, true); }

}  // namespace editor
