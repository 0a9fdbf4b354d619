// SPDX-License-Identifier: MIT
// The search bar's widgets and the searching itself.
#include "editor/search_bar.h"

namespace editor {

namespace {

// Finds and replaces text, keeping the current match in two marks that move together with the
// cursor and the selection. A search takes its starting place from the match or the cursor, asks
// the search context, then hands the result to SelectMatch or reports that nothing was found.
// ReplaceMatch uses FindNext both to get a match and to go on to the next. Replacements are
// bracketed by changing_text, which the buffer's change handler copies. BuildSearchBar must come
// first, and the bar must stay at its address, since the signal handlers hold a pointer to it.
constexpr int ENTRY_WIDTH = 28;  // in characters

void Iters(SearchBar& bar, GtkTextIter& start, GtkTextIter& end) {
    gtk_text_buffer_get_iter_at_mark(bar.buffer, &start, bar.match_start);
    gtk_text_buffer_get_iter_at_mark(bar.buffer, &end, bar.match_end);
}

// True when the cursor is still on the current match (at either end of it, or selecting it).
bool CursorOnMatch(SearchBar& bar) {
    GtkTextIter start, end, cursor;
    Iters(bar, start, end);
    // Both marks at one place mean no match, even when the cursor is there too.
    if (gtk_text_iter_equal(&start, &end)) return false;
    gtk_text_buffer_get_iter_at_mark(bar.buffer, &cursor, gtk_text_buffer_get_insert(bar.buffer));
    return gtk_text_iter_equal(&cursor, &start) || gtk_text_iter_equal(&cursor, &end);
}

// Makes start to end the current match. The cursor ends up on match_end, so CursorOnMatch holds
// afterwards and the next search goes on from this match.
void SelectMatch(SearchBar& bar, const GtkTextIter& start, const GtkTextIter& end) {
    gtk_text_buffer_move_mark(bar.buffer, bar.match_start, &start);
    gtk_text_buffer_move_mark(bar.buffer, bar.match_end, &end);
    gtk_text_buffer_select_range(bar.buffer, &end, &start);  // the cursor after the match
    gtk_text_view_scroll_to_mark(bar.view, gtk_text_buffer_get_insert(bar.buffer), 0.1, FALSE, 0,
                                 0);
}

std::string SearchText(const SearchBar& bar) { return gtk_entry_get_text(GTK_ENTRY(bar.entry)); }

void OnSearchChanged(GtkEditable*, gpointer data) {
    auto& bar = *static_cast<SearchBar*>(data);
    const std::string text = SearchText(bar);
    gtk_source_search_settings_set_search_text(bar.settings, text.empty() ? nullptr : text.c_str());
    if (text.empty()) return;
    // Typing on extends the match under the cursor: search again from its start.
    GtkTextIter from, end;
    // With "ma" matched at 10 to 12 and an "r" typed, the search starts at 10 and finds a "mar"
    // there; from the cursor at 12 it would be passed over. The end filled in here is overwritten
    // by the search.
    if (CursorOnMatch(bar)) {
        Iters(bar, from, end);
    } else {
        gtk_text_buffer_get_iter_at_mark(bar.buffer, &from, gtk_text_buffer_get_insert(bar.buffer));
    }
    GtkTextIter start;
    gboolean wrapped = FALSE;
    // When nothing is found, the marks and the selection stay as they were, so correcting the
    // entry searches again from the same place.
    if (gtk_source_search_context_forward(bar.context, &from, &start, &end, &wrapped))
        SelectMatch(bar, start, end);
    else
        bar.report("Not found: " + text);
}

void OnTextChanged(GtkTextBuffer*, gpointer data) {
    auto& bar = *static_cast<SearchBar*>(data);
    // Copied at every change of the buffer, so the next edit typed into the text sets it back to
    // false.
    bar.changed_text_last = bar.changing_text;
}

void OnActivate(GtkEntry*, gpointer data) { FindNext(*static_cast<SearchBar*>(data), false); }
void OnNext(GtkButton*, gpointer data) { FindNext(*static_cast<SearchBar*>(data), false); }
void OnPrevious(GtkButton*, gpointer data) { FindNext(*static_cast<SearchBar*>(data), true); }
// Takes a plain widget because it serves both the entry's "activate" and the button's "clicked".
void OnReplace(GtkWidget*, gpointer data) { ReplaceMatch(*static_cast<SearchBar*>(data)); }
void OnReplaceAll(GtkButton*, gpointer data) { ReplaceAll(*static_cast<SearchBar*>(data)); }

// Only the setting changes: the selected match stays, and the next search follows the new rule.
void OnMatchCase(GtkToggleButton* button, gpointer data) {
    auto& bar = *static_cast<SearchBar*>(data);
    gtk_source_search_settings_set_case_sensitive(bar.settings,
                                                  gtk_toggle_button_get_active(button));
}

// The entry's text and the marks are kept, so FindNext goes on working while the bar is hidden.
void Hide(SearchBar& bar) {
    gtk_widget_hide(bar.bar);
    gtk_source_search_context_set_highlight(bar.context, FALSE);
    gtk_widget_grab_focus(GTK_WIDGET(bar.view));
}

void OnClose(GtkButton*, gpointer data) { Hide(*static_cast<SearchBar*>(data)); }

gboolean OnKey(GtkWidget*, GdkEventKey* event, gpointer data) {
    // FALSE lets the entry handle other keys as usual; TRUE ends the handling of Escape here.
    if (event->keyval != GDK_KEY_Escape) return FALSE;
    Hide(*static_cast<SearchBar*>(data));
    return TRUE;
}

GtkWidget* Button(const char* label, GCallback callback, SearchBar& bar) {
    GtkWidget* button = gtk_button_new_with_mnemonic(label);
    g_signal_connect(button, "clicked", callback, &bar);
    return button;
}

GtkWidget* Entry(const char* placeholder, SearchBar& bar) {
    GtkWidget* entry = gtk_entry_new();
    gtk_entry_set_placeholder_text(GTK_ENTRY(entry), placeholder);
    gtk_entry_set_width_chars(GTK_ENTRY(entry), ENTRY_WIDTH);
    // The entry has no label of its own, so the placeholder also becomes its name for assistive
    // tools.
    atk_object_set_name(gtk_widget_get_accessible(entry), placeholder);
    g_signal_connect(entry, "key-press-event", G_CALLBACK(OnKey), &bar);
    return entry;
}

}  // namespace

void BuildSearchBar(SearchBar& bar, GtkSourceView* view,
                    std::function<void(const std::string&)> report) {
    bar.view = GTK_TEXT_VIEW(view);
    bar.buffer = gtk_text_view_get_buffer(bar.view);
    bar.report = std::move(report);
    bar.settings = gtk_source_search_settings_new();
    // Lets a search pass the end of the text and go on from the other side; FindNext learns of it
    // through wrapped.
    gtk_source_search_settings_set_wrap_around(bar.settings, TRUE);
    bar.context = gtk_source_search_context_new(GTK_SOURCE_BUFFER(bar.buffer), bar.settings);
    gtk_source_search_context_set_highlight(bar.context, FALSE);
    GtkTextIter start;
    gtk_text_buffer_get_start_iter(bar.buffer, &start);
    // The start has left gravity and the end right gravity, so text put in at either edge falls
    // between the marks.
    bar.match_start = gtk_text_buffer_create_mark(bar.buffer, nullptr, &start, TRUE);
    bar.match_end = gtk_text_buffer_create_mark(bar.buffer, nullptr, &start, FALSE);
    g_signal_connect(bar.buffer, "changed", G_CALLBACK(OnTextChanged), &bar);

    bar.bar = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
    gtk_widget_set_margin_start(bar.bar, 4);
    gtk_widget_set_margin_end(bar.bar, 4);
    gtk_widget_set_margin_top(bar.bar, 2);
    gtk_widget_set_margin_bottom(bar.bar, 2);
    GtkWidget* find_row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
    bar.entry = Entry("Find", bar);
    g_signal_connect(bar.entry, "changed", G_CALLBACK(OnSearchChanged), &bar);
    g_signal_connect(bar.entry, "activate", G_CALLBACK(OnActivate), &bar);
    gtk_box_pack_start(GTK_BOX(find_row), bar.entry, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(find_row), Button("_Previous", G_CALLBACK(OnPrevious), bar), FALSE,
                       FALSE, 0);
    gtk_box_pack_start(GTK_BOX(find_row), Button("_Next", G_CALLBACK(OnNext), bar), FALSE, FALSE,
                       0);
    bar.match_case = gtk_check_button_new_with_mnemonic("Match _case");
    g_signal_connect(bar.match_case, "toggled", G_CALLBACK(OnMatchCase), &bar);
    gtk_box_pack_start(GTK_BOX(find_row), bar.match_case, FALSE, FALSE, 0);
    gtk_box_pack_end(GTK_BOX(find_row), Button("Close", G_CALLBACK(OnClose), bar), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(bar.bar), find_row, FALSE, FALSE, 0);

    bar.replace_row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
    bar.replace_entry = Entry("Replace with", bar);
    g_signal_connect(bar.replace_entry, "activate", G_CALLBACK(OnReplace), &bar);
    gtk_box_pack_start(GTK_BOX(bar.replace_row), bar.replace_entry, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(bar.replace_row), Button("_Replace", G_CALLBACK(OnReplace), bar),
                       FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(bar.replace_row),
                       Button("Replace _All", G_CALLBACK(OnReplaceAll), bar), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(bar.bar), bar.replace_row, FALSE, FALSE, 0);
    // Hidden when the window is shown whole; its rows shown when it is.
    gtk_widget_show_all(bar.bar);
    gtk_widget_hide(bar.bar);
    gtk_widget_set_no_show_all(bar.bar, TRUE);
}

// Gives up the two objects the bar created; the marks belong to the buffer. The pointers become
// null, so a second call does nothing, but no search may follow.
void ReleaseSearchBar(SearchBar& bar) {
    g_clear_object(&bar.context);
    g_clear_object(&bar.settings);
}

void ShowSearchBar(SearchBar& bar, bool replace) {
    GtkTextIter start, end;
    // A selection over several lines is not taken up, and the entry keeps its former text.
    if (gtk_text_buffer_get_selection_bounds(bar.buffer, &start, &end) &&
        gtk_text_iter_get_line(&start) == gtk_text_iter_get_line(&end)) {
        gchar* selected = gtk_text_buffer_get_text(bar.buffer, &start, &end, FALSE);
        gtk_source_search_settings_set_search_text(bar.settings, nullptr);
        // The marks move before the entry's text is set, because that change runs OnSearchChanged
        // at once. It finds the cursor at one end of these marks and searches from the selection's
        // start, so the selected words themselves become the match.
        gtk_text_buffer_move_mark(bar.buffer, bar.match_start, &start);
        gtk_text_buffer_move_mark(bar.buffer, bar.match_end, &end);
        gtk_entry_set_text(GTK_ENTRY(bar.entry), selected);
        g_free(selected);
    }
    gtk_widget_set_visible(bar.replace_row, replace);
    gtk_widget_show(bar.bar);
    gtk_source_search_context_set_highlight(bar.context, TRUE);
    gtk_widget_grab_focus(bar.entry);
}

bool HasSearchText(const SearchBar& bar) { return !SearchText(bar).empty(); }

bool FindNext(SearchBar& bar, bool backward) {
    const std::string text = SearchText(bar);
    // With nothing to look for, the bar opens without its replace row so the user can type
    // something.
    if (text.empty()) {
        ShowSearchBar(bar, false);
        return false;
    }
    // ShowSearchBar can have cleared the setting while the entry kept its text, so it is set again
    // from the entry.
    gtk_source_search_settings_set_search_text(bar.settings, text.c_str());
    GtkTextIter from, start, end;
    if (CursorOnMatch(bar)) {
        Iters(bar, start, end);
        // With the match at 10 to 12, a forward search goes on from 12 and a backward one from 10.
        // Either comes back to the same match only after going round the whole text.
        from = backward ? start : end;
    } else {
        gtk_text_buffer_get_iter_at_mark(bar.buffer, &from, gtk_text_buffer_get_insert(bar.buffer));
    }
    gboolean wrapped = FALSE;
    const gboolean found =
        backward ? gtk_source_search_context_backward(bar.context, &from, &start, &end, &wrapped)
                 : gtk_source_search_context_forward(bar.context, &from, &start, &end, &wrapped);
    if (!found) {
        bar.report("Not found: " + text);
        return false;
    }
    SelectMatch(bar, start, end);
    bar.report(wrapped ? "Went on from the other end of the text" : "");
    return true;
}

void ReplaceMatch(SearchBar& bar) {
    // With the cursor away from the match, FindNext selects the next one, which is then replaced
    // in the same call. With an empty entry or no match, nothing is changed.
    if (!CursorOnMatch(bar) && !FindNext(bar, false)) return;
    GtkTextIter start, end;
    Iters(bar, start, end);
    const std::string with = gtk_entry_get_text(GTK_ENTRY(bar.replace_entry));
    // Replaces only when the marks still hold a match (the text may have changed under them).
    bar.changing_text = true;
    const gboolean replaced =
        gtk_source_search_context_replace(bar.context, &start, &end, with.c_str(), -1, nullptr);
    bar.changing_text = false;
    // The marked text is no longer a match: it is left alone, and the search only moves on.
    if (!replaced) {
        FindNext(bar, false);
        return;
    }
    // The replace call leaves end behind the new text. With both marks there no match is current,
    // so FindNext starts from the cursor. After "a" at 10 becomes "aa", the search goes on from 12
    // and does not take the new letters for the next match.
    gtk_text_buffer_move_mark(bar.buffer, bar.match_start, &end);  // after the replacement
    gtk_text_buffer_move_mark(bar.buffer, bar.match_end, &end);
    gtk_text_buffer_place_cursor(bar.buffer, &end);
    FindNext(bar, false);
}

// Works on the whole text wherever the cursor is, and does not move the match marks to a new
// match. An empty replacement is allowed and deletes the matches.
void ReplaceAll(SearchBar& bar) {
    const std::string text = SearchText(bar);
    if (text.empty()) return;
    gtk_source_search_settings_set_search_text(bar.settings, text.c_str());
    const std::string with = gtk_entry_get_text(GTK_ENTRY(bar.replace_entry));
    bar.changing_text = true;
    const guint count =
        gtk_source_search_context_replace_all(bar.context, with.c_str(), -1, nullptr);
    bar.changing_text = false;
    bar.report(count == 0 ? "Not found: " + text : "Replaced " + std::to_string(count));
}

}  // namespace editor
