// The editor's windows: each a GTK window over one frame of the host core, with the frame's
// menu bar mirrored, a text view and a status line.
//
// Every editor window is asked of the server window (WM_USER+1), so LUMAREX has filled the
// frame's menu bar before it is mirrored. The records live on the GTK main thread and are only
// touched there; other threads reach them through main_thread.h. A window is found by its
// frame, which is how commands and macros name it.
#pragma once

#include <gtk/gtk.h>

#include <string>
#include <string_view>
#include <vector>

#include "editor/macro_pane.h"
#include "editor/undo_history.h"
#include "platform/pm.h"

namespace editor {

struct EditorWindow {
    HWND frame = NULLHANDLE;
    GtkWidget* window = nullptr;      // the GtkWindow; GTK owns it until CloseEditorWindow
    GtkWidget* view = nullptr;        // its GtkTextView
    GtkTextBuffer* buffer = nullptr;  // the view's buffer
    GtkWidget* status = nullptr;      // the status line, a GtkLabel
    GtkWidget* menuBar = nullptr;     // the mirrored menu bar (menu_mirror.h)
    MacroPane pane;                   // the macro output pane (macro_pane.h)
    std::string file;                 // the file as named when opened or saved; "" for none
    std::string lastSearch;           // what Find looked for last
    int dialogsOpen = 0;              // modal dialogs running over the window: it stays open
    UndoHistory undo;
};

// Reads a file for a window: a missing file is a new, empty text; a file that is not UTF-8 (or
// holds a NUL) is refused, so it is never shown, or saved, other than it is.
bool ReadTextForWindow(const std::string& file, std::string& text, std::string& error);

// Opens a window on `file` ("" for an empty, unnamed one). Null, with the reason, when the
// file cannot be read as text or no frame was given.
EditorWindow* OpenEditorWindow(const std::string& file, std::string& error);
EditorWindow* FindEditorWindow(HWND frame);
std::vector<EditorWindow*> EditorWindows();

std::string WindowText(const EditorWindow& window);
// Replace the whole text, or insert at the cursor over a selection; each one undo step.
void ReplaceWindowText(EditorWindow& window, std::string_view text);
void InsertWindowText(EditorWindow& window, std::string_view text);
std::string SelectedText(const EditorWindow& window);
void SetStatus(EditorWindow& window, std::string_view text);

// Writes the text to `file` (temporary file and rename); on success the window is named for
// it and unmodified. The reason on failure.
bool SaveWindowAs(EditorWindow& window, const std::string& file, std::string& error);

// Destroys the window and closes its frame; when it was the last, the main loop ends.
void CloseEditorWindow(EditorWindow* window);

// Runs a modal dialog over the window (or over none) and gives its response. While it runs,
// the window cannot be closed: its record is in use by whoever asked.
gint RunDialog(EditorWindow* parent, GtkWidget* dialog);

// Shows a message in a modal dialog over `parent` (or none) and on the standard error.
void ShowError(EditorWindow* parent, const std::string& message);

}  // namespace editor
