// The editor's undo history on a real GtkTextBuffer (no display needed): steps follow user
// actions, undo and redo restore the exact text, a new change drops what could be redone.
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <string>

#include "editor/undo_history.h"

namespace {

using editor::Redo;
using editor::Undo;
using editor::UndoHistory;

// Gives each test a new GtkTextBuffer that already holds "start" and a history attached after that
// text was set. The tests change the buffer only through GTK calls, so the history has to learn of
// each change from the buffer itself. Undo and Redo then take the same buffer and history, and the
// whole text is compared after the steps.
class UndoHistoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        buffer = gtk_text_buffer_new(nullptr);
        gtk_text_buffer_set_text(buffer, "start", -1);  // before the history: never undone
        editor::AttachUndoHistory(buffer, &history);
    }
    void TearDown() override { g_object_unref(buffer); }

    std::string Text() {
        GtkTextIter start, end;
        gtk_text_buffer_get_bounds(buffer, &start, &end);
        // TRUE includes hidden characters, and the returned string belongs to the caller, hence
        // the copy and g_free.
        gchar* text = gtk_text_buffer_get_text(buffer, &start, &end, TRUE);
        std::string copy = text;
        g_free(text);
        return copy;
    }
    void InsertAt(int offset, const char* text) {
        // Any change to the buffer invalidates its iterators, so the helpers look up new ones from
        // character offsets on each call.
        GtkTextIter at;
        gtk_text_buffer_get_iter_at_offset(buffer, &at, offset);
        gtk_text_buffer_insert(buffer, &at, text, -1);
    }
    void DeleteRange(int from, int to) {
        GtkTextIter start, end;
        gtk_text_buffer_get_iter_at_offset(buffer, &start, from);
        gtk_text_buffer_get_iter_at_offset(buffer, &end, to);
        gtk_text_buffer_delete(buffer, &start, &end);
    }

    GtkTextBuffer* buffer = nullptr;
    UndoHistory history;
};

TEST_F(UndoHistoryTest, ChangesOfOneUserActionAreOneStepAndOthersOneEach) {
    gtk_text_buffer_begin_user_action(buffer);
    gtk_text_buffer_set_text(buffer, "replaced", -1);  // a deletion and an insertion
    gtk_text_buffer_end_user_action(buffer);
    InsertAt(0, "a");
    InsertAt(0, "b");
    // The second insertion also goes to offset 0, so "b" stands before "a".
    EXPECT_EQ(Text(), "bareplaced");
    ASSERT_TRUE(Undo(buffer, &history));
    EXPECT_EQ(Text(), "areplaced");
    ASSERT_TRUE(Undo(buffer, &history));
    EXPECT_EQ(Text(), "replaced");
    ASSERT_TRUE(Undo(buffer, &history));
    EXPECT_EQ(Text(), "start");
    EXPECT_FALSE(Undo(buffer, &history));
    EXPECT_EQ(Text(), "start");
}

TEST_F(UndoHistoryTest, RedoRestoresWhatUndoTookBackUntilANewChange) {
    DeleteRange(0, 2);
    // The deletion left "art", so offset 3 is the end of the text.
    InsertAt(3, " end");
    ASSERT_TRUE(Undo(buffer, &history));
    ASSERT_TRUE(Undo(buffer, &history));
    EXPECT_EQ(Text(), "start");
    ASSERT_TRUE(Redo(buffer, &history));
    ASSERT_TRUE(Redo(buffer, &history));
    EXPECT_EQ(Text(), "art end");
    EXPECT_FALSE(Redo(buffer, &history));
    ASSERT_TRUE(Undo(buffer, &history));
    // The last undo took back " end", which this insertion makes impossible to redo.
    InsertAt(0, "new ");
    EXPECT_FALSE(Redo(buffer, &history));
    EXPECT_EQ(Text(), "new art");
}

TEST_F(UndoHistoryTest, PositionsCountCharactersNotBytes) {
    InsertAt(5, " äöü €");
    // In "start äöü €" the characters ö and ü have offsets 7 and 8. Counted in UTF-8 bytes, 7
    // would fall inside ä.
    DeleteRange(7, 9);  // "öü"
    EXPECT_EQ(Text(), "start ä €");
    ASSERT_TRUE(Undo(buffer, &history));
    EXPECT_EQ(Text(), "start äöü €");
    ASSERT_TRUE(Undo(buffer, &history));
    EXPECT_EQ(Text(), "start");
    ASSERT_TRUE(Redo(buffer, &history));
    ASSERT_TRUE(Redo(buffer, &history));
    EXPECT_EQ(Text(), "start ä €");
}

}  // namespace
