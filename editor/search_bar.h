// SPDX-License-Identifier: MIT
// A window's search bar (Find, Find Next and Previous, Replace, Replace All) over
// GtkSourceView's search context, which also highlights every match.
//
// The bar keeps the current match in marks of its own rather than in the buffer's selection:
// whenever its entries take the PRIMARY selection, the text buffer drops its selection to the
// cursor, and a search that went on from the selection would find the same match for ever.
#pragma once

#include <gtksourceview/gtksource.h>

#include <functional>
#include <string>

namespace editor {

struct SearchBar {
    GtkWidget* bar = nullptr;  // the whole bar, hidden until Find or Replace
    GtkWidget* entry = nullptr;
    GtkWidget* replace_entry = nullptr;
    GtkWidget* replace_row = nullptr;  // shown by Replace only
    GtkWidget* match_case = nullptr;
    GtkSourceSearchSettings* settings = nullptr;
    GtkSourceSearchContext* context = nullptr;
    GtkTextMark* match_start = nullptr;  // the current match; both at one place when none
    GtkTextMark* match_end = nullptr;
    GtkTextView* view = nullptr;
    GtkTextBuffer* buffer = nullptr;
    std::function<void(const std::string&)> report;  // a message for the status line
    bool changing_text = false;  // while the bar changes the text (a Replace, or Undo from the bar)
    bool changed_text_last = false;  // the text's last change came from the bar
};

// Builds the bar for `view` (hidden; the caller packs bar.bar).
void BuildSearchBar(SearchBar& bar, GtkSourceView* view,
                    std::function<void(const std::string&)> report);
void ReleaseSearchBar(SearchBar& bar);

// Shows the bar (with its replace row when `replace`) and puts the cursor in its entry, the
// selected text (of one line) taken as what to look for.
void ShowSearchBar(SearchBar& bar, bool replace);
bool HasSearchText(const SearchBar& bar);

// Selects the next (previous) match after (before) the current one, or from the cursor once
// it moved away; round the end of the text. False, with a message, when there is none.
bool FindNext(SearchBar& bar, bool backward);
void ReplaceMatch(SearchBar& bar);  // the current match, then on to the next
void ReplaceAll(SearchBar& bar);

}  // namespace editor
