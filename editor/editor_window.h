// SPDX-License-Identifier: MIT
// The editor's windows: each a GTK window over one frame of the host core, with the frame's
// menu bar mirrored, a GtkSourceView text view and a status line.
//
// Every editor window is asked of the server window (WM_USER+1), so LUMAREX has filled the
// frame's menu bar before it is mirrored. The records live on the GTK main thread and are only
// touched there; other threads reach them through main_thread.h. A window is found by its
// frame, which is how commands and macros name it.
//
// The window is a vertical box: the menu bar, the info bar (the file changed on disk), the
// search bar, the text, then `panes` (empty; for whatever a window shows below its text), and
// the status line at the bottom.
#pragma once

#include <gtksourceview/gtksource.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/macro_pane.h"
#include "editor/search_bar.h"
#include "editor/window_files.h"
#include "platform/pm.h"

namespace editor {

struct EditorWindow {
    HWND frame = NULLHANDLE;
    GtkWidget* window = nullptr;   // the GtkWindow; GTK owns it until CloseEditorWindow
    GtkWidget* content = nullptr;  // its vertical box
    GtkWidget* view = nullptr;     // the GtkSourceView
    GtkTextBuffer* buffer = nullptr;
    GtkSourceFile* source = nullptr;  // the file's location, encoding and line ends
    GtkWidget* panes = nullptr;       // a vertical box below the text
    GtkWidget* menu_bar = nullptr;    // the mirrored menu bar (menu_mirror.h)
    MacroPane pane;                   // the macro output pane, in `panes` (macro_pane.h)
    GtkWidget* info_bar = nullptr;
    GtkWidget* info_label = nullptr;
    GtkWidget* reload_button = nullptr;
    GtkWidget* message = nullptr;   // the status line: a message,
    GtkWidget* position = nullptr;  // the cursor's line and column,
    GtkWidget* encoding = nullptr;  // the file's encoding
    SearchBar search;
    std::map<USHORT, GtkWidget*> items;  // the editor's own menu items by command
    std::string file;                    // the file as named when opened or saved; "" for none
    DiskIdentity disk;                   // the file when it was last read or written
    std::optional<DiskIdentity>
        kept_over;  // the file on disk (or its absence) the user kept their text over
    GFileMonitor* monitor = nullptr;
    int dialogs_open = 0;                // modal dialogs running over the window: it stays open
    ULONG macros_running = 0;            // the window's macros that run, as last reported
    bool close_when_macros_end = false;  // closed, or quit, once its macros have ended
};

// Opens a window on `file` ("" for an empty, unnamed one). A file that already has a window
// shows that window instead. Null, with the reason, when the file cannot be read as text or no
// frame was given. `line` (from 1) puts the cursor on that line; 0 leaves it at the start.
EditorWindow* OpenEditorWindow(const std::string& file, std::string& error, int line = 0);
EditorWindow* FindEditorWindow(HWND frame);
std::vector<EditorWindow*> EditorWindows();

std::string WindowText(const EditorWindow& window);
// Replace the whole text, or insert at the cursor over a selection; each one undo step.
void ReplaceWindowText(EditorWindow& window, std::string_view text);
void InsertWindowText(EditorWindow& window, std::string_view text);
std::string SelectedText(const EditorWindow& window);
bool IsModified(const EditorWindow& window);
// The search bar's entry that has the keyboard, or null when the keyboard is in the text (or
// elsewhere): the clipboard commands act there.
GtkWidget* FocusedEntry(const EditorWindow& window);
// Whether Undo and Redo act on the text: with the keyboard in the text, or in the search bar
// when the text's last change was the bar's own Replace (not a change out of the user's sight).
bool UndoActsOnText(const EditorWindow& window);
// Shows a message in the status line, on one line whatever it holds; the next edit clears it.
void SetStatus(EditorWindow& window, std::string_view text);

// Writes the text to `file` (in the window's encoding); on success the window is named for it
// and unmodified. The reason on failure. It asks nothing: the commands do.
bool SaveWindowAs(EditorWindow& window, const std::string& file, std::string& error);
// Reads the window's file again, over its text (no undo back); false with the reason.
bool ReloadWindow(EditorWindow& window, std::string& error);

// The editor's own menu items: greyed out when they cannot act, check items set as the
// view is; called again whenever that may change.
void UpdateItems(EditorWindow& window);
// Applies the View menu's check items to the window and keeps them for windows opened later.
void ApplyViewItems(EditorWindow& window);

// Destroys the window and closes its frame; when it was the last, the main loop ends.
void CloseEditorWindow(EditorWindow* window);

// Runs a modal dialog over the window (or over none) and gives its response. While it runs,
// the window cannot be closed: its record is in use by whoever asked.
gint RunDialog(EditorWindow* parent, GtkWidget* dialog);

// Shows a message in a modal dialog over `parent` (or none) and on the standard error.
void ShowError(EditorWindow* parent, const std::string& message);

}  // namespace editor
