// File, Edit and Help commands, and the dialogs they use.
#include "editor/window_commands.h"

#include <string>

#include "editor/editor_menus.h"
#include "editor/macro_pane.h"

namespace editor {

namespace {

struct QueuedCommand {
    HWND frame;
    USHORT id;
};

constexpr const char* ABOUT_TEXT =
    "lumar, a small text editor whose menus REXX programs extend through LUMAREX.\n\n"
    "Profiles run at start (--profile FILE, else ~/.config/lumar/profile.rexx); their macros "
    "reach the window through LumarQueryText, LumarSetText and the other host functions.";

std::string ChooseFile(EditorWindow& window, GtkFileChooserAction action, const char* title, const char* accept) {
    GtkWidget* dialog = gtk_file_chooser_dialog_new(title, GTK_WINDOW(window.window), action, "_Cancel",
                                                    GTK_RESPONSE_CANCEL, accept, GTK_RESPONSE_ACCEPT, nullptr);
    if (action == GTK_FILE_CHOOSER_ACTION_SAVE) {
        gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(dialog), TRUE);
        if (!window.file.empty()) gtk_file_chooser_set_filename(GTK_FILE_CHOOSER(dialog), window.file.c_str());
    }
    std::string chosen;
    if (RunDialog(&window, dialog) == GTK_RESPONSE_ACCEPT) {
        gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
        if (name != nullptr) chosen = name;
        g_free(name);
    }
    gtk_widget_destroy(dialog);
    return chosen;
}

bool SaveTo(EditorWindow& window, const std::string& file) {
    std::string error;
    if (!SaveWindowAs(window, file, error)) {
        ShowError(&window, "cannot save " + error);
        return false;
    }
    SetStatus(window, "Saved " + file);
    return true;
}

bool SaveAs(EditorWindow& window) {
    const std::string file = ChooseFile(window, GTK_FILE_CHOOSER_ACTION_SAVE, "Save As", "_Save");
    return !file.empty() && SaveTo(window, file);
}

bool Save(EditorWindow& window) { return window.file.empty() ? SaveAs(window) : SaveTo(window, window.file); }

void OpenWindow(EditorWindow* parent, const std::string& file) {
    std::string error;
    if (OpenEditorWindow(file, error) == nullptr) ShowError(parent, "cannot open " + error);
}

// Looks for the text from the cursor on (after a selection), then from the start.
void Find(EditorWindow& window) {
    GtkWidget* dialog = gtk_dialog_new_with_buttons("Find", GTK_WINDOW(window.window), GTK_DIALOG_MODAL,
                                                    "_Cancel", GTK_RESPONSE_CANCEL, "_Find", GTK_RESPONSE_ACCEPT,
                                                    nullptr);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    GtkWidget* entry = gtk_entry_new();
    gtk_entry_set_text(GTK_ENTRY(entry), window.lastSearch.c_str());
    gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
    gtk_container_add(GTK_CONTAINER(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), entry);
    gtk_widget_show_all(dialog);
    const bool asked = RunDialog(&window, dialog) == GTK_RESPONSE_ACCEPT;
    window.lastSearch = gtk_entry_get_text(GTK_ENTRY(entry));
    gtk_widget_destroy(dialog);
    if (!asked || window.lastSearch.empty()) return;

    GtkTextIter from, selectionEnd, start, end;
    gtk_text_buffer_get_selection_bounds(window.buffer, &from, &selectionEnd);
    from = selectionEnd;
    const char* text = window.lastSearch.c_str();
    bool found = gtk_text_iter_forward_search(&from, text, GTK_TEXT_SEARCH_TEXT_ONLY, &start, &end, nullptr);
    if (!found) {
        gtk_text_buffer_get_start_iter(window.buffer, &from);
        found = gtk_text_iter_forward_search(&from, text, GTK_TEXT_SEARCH_TEXT_ONLY, &start, &end, nullptr);
    }
    if (!found) {
        SetStatus(window, "Not found: " + window.lastSearch);
        return;
    }
    gtk_text_buffer_select_range(window.buffer, &start, &end);
    gtk_text_view_scroll_to_iter(GTK_TEXT_VIEW(window.view), &start, 0.1, FALSE, 0, 0);
    SetStatus(window, "");
}

void About(EditorWindow& window) {
    GtkWidget* dialog = gtk_message_dialog_new(GTK_WINDOW(window.window), GTK_DIALOG_MODAL, GTK_MESSAGE_INFO,
                                               GTK_BUTTONS_CLOSE, "%s", ABOUT_TEXT);
    RunDialog(&window, dialog);
    gtk_widget_destroy(dialog);
}

void EmitOnView(EditorWindow& window, const char* signal) { g_signal_emit_by_name(window.view, signal); }

void RunCommand(EditorWindow& window, USHORT id) {
    switch (id) {
        case COMMAND_NEW: OpenWindow(&window, ""); break;
        case COMMAND_OPEN: {
            const std::string file = ChooseFile(window, GTK_FILE_CHOOSER_ACTION_OPEN, "Open", "_Open");
            if (!file.empty()) OpenWindow(&window, file);
            break;
        }
        case COMMAND_SAVE: Save(window); break;
        case COMMAND_SAVE_AS: SaveAs(window); break;
        case COMMAND_CLOSE: AskToClose(window); break;
        case COMMAND_QUIT: AskToQuit(); break;
        case COMMAND_UNDO:
            if (!Undo(window.buffer, &window.undo)) SetStatus(window, "Nothing to undo");
            break;
        case COMMAND_REDO:
            if (!Redo(window.buffer, &window.undo)) SetStatus(window, "Nothing to redo");
            break;
        case COMMAND_CUT: EmitOnView(window, "cut-clipboard"); break;
        case COMMAND_COPY: EmitOnView(window, "copy-clipboard"); break;
        case COMMAND_PASTE: EmitOnView(window, "paste-clipboard"); break;
        case COMMAND_SELECT_ALL: {
            GtkTextIter start, end;
            gtk_text_buffer_get_bounds(window.buffer, &start, &end);
            gtk_text_buffer_select_range(window.buffer, &start, &end);
            break;
        }
        case COMMAND_FIND: Find(window); break;
        case COMMAND_ABOUT: About(window); break;
        case COMMAND_STOP_MACROS: StopWindowMacros(window); break;
        case COMMAND_SHOW_MACRO_OUTPUT: ShowMacroPane(window); break;
        default: break;  // an id no one took: a LUMAREX item whose entry is gone, say
    }
}

gboolean RunQueuedCommand(gpointer data) {
    const auto* command = static_cast<const QueuedCommand*>(data);
    // A window with a question open answers that first (its menus are blocked meanwhile).
    EditorWindow* window = FindEditorWindow(command->frame);
    if (window != nullptr && window->dialogsOpen == 0) RunCommand(*window, command->id);
    return G_SOURCE_REMOVE;
}

void ForgetCommand(gpointer data) { delete static_cast<QueuedCommand*>(data); }

}  // namespace

void QueueHostCommand(HWND frame, host::FrameRequest, USHORT id) {
    g_idle_add_full(G_PRIORITY_DEFAULT, RunQueuedCommand, new QueuedCommand{frame, id}, ForgetCommand);
}

bool AskToClose(EditorWindow& window) {
    if (gtk_text_buffer_get_modified(window.buffer)) {
        const std::string name = window.file.empty() ? "this text" : "\"" + window.file + "\"";
        GtkWidget* dialog = gtk_message_dialog_new(GTK_WINDOW(window.window), GTK_DIALOG_MODAL,
                                                   GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE,
                                                   "Save the changes to %s before closing?", name.c_str());
        gtk_dialog_add_buttons(GTK_DIALOG(dialog), "Close _without Saving", GTK_RESPONSE_REJECT, "_Cancel",
                               GTK_RESPONSE_CANCEL, "_Save", GTK_RESPONSE_ACCEPT, nullptr);
        gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
        const gint answer = RunDialog(&window, dialog);
        gtk_widget_destroy(dialog);
        if (answer == GTK_RESPONSE_ACCEPT) {
            if (!Save(window)) return false;
        } else if (answer != GTK_RESPONSE_REJECT) {
            return false;
        }
    }
    CloseEditorWindow(&window);
    return true;
}

void AskToQuit() {
    // By frame: while a question is open, a macro may open or close windows.
    std::vector<HWND> frames;
    for (EditorWindow* window : EditorWindows()) frames.push_back(window->frame);
    for (HWND frame : frames) {
        EditorWindow* window = FindEditorWindow(frame);
        if (window != nullptr && !AskToClose(*window)) return;
    }
}

}  // namespace editor
