// SPDX-License-Identifier: MIT
// File, Edit and Help commands, and the dialogs they use.
#include "editor/window_commands.h"

#include <cstdio>
#include <string>
#include <vector>

#include "editor/editor_menus.h"
#include "editor/macro_pane.h"

namespace editor {

namespace {

// Carries out the editor's menu commands and settles what must be asked before a window or the
// whole editor closes. A command arrives as a frame and an id, waits in the main loop's queue, and
// runs on the window found for that frame. Closing and quitting ask about changed texts first and
// running macros second; while macros still have to stop, the closing is put off. MacroRunsChanged
// follows the macro counts and queues the closing once the wait is over. The wait is held in
// quitting and in each window's close_when_macros_end.
struct QueuedCommand {
    HWND frame;
    USHORT id;
};

constexpr const char* ABOUT_TEXT =
    "lumar, a small text editor whose menus REXX programs extend through LUMAREX.\n\n"
    "Profiles run at start (--profile FILE, else ~/.config/lumar/profile.rexx); their macros "
    "reach the window through LumarQueryText, LumarSetText and the other host functions.";

// Gives the chosen path, or an empty string when the dialog was cancelled or the choice has no
// local path.
std::string ChooseFile(EditorWindow& window, GtkFileChooserAction action, const char* title,
                       const char* accept) {
    GtkWidget* dialog =
        gtk_file_chooser_dialog_new(title, GTK_WINDOW(window.window), action, "_Cancel",
                                    GTK_RESPONSE_CANCEL, accept, GTK_RESPONSE_ACCEPT, nullptr);
    if (action == GTK_FILE_CHOOSER_ACTION_SAVE) {
        // SaveTo asks about overwriting only for the window's own file, so for another file the
        // chooser has to ask.
        gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(dialog), TRUE);
        if (!window.file.empty())
            gtk_file_chooser_set_filename(GTK_FILE_CHOOSER(dialog), window.file.c_str());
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

// Declared here because SaveTo and SaveAs call each other: a file that may not be written leads to
// Save As, whose choice goes through SaveTo and its checks again.
bool SaveAs(EditorWindow& window);

// Asks a yes-or-no question over the window: true for `yes`.
bool Confirm(EditorWindow& window, GtkMessageType type, const std::string& question,
             const char* yes) {
    // The question is passed as an argument to "%s", since a file name in it may hold a percent
    // sign.
    GtkWidget* dialog = gtk_message_dialog_new(GTK_WINDOW(window.window), GTK_DIALOG_MODAL, type,
                                               GTK_BUTTONS_NONE, "%s", question.c_str());
    gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_Cancel", GTK_RESPONSE_CANCEL, yes,
                           GTK_RESPONSE_ACCEPT, nullptr);
    // Enter means Cancel, so going ahead takes a deliberate choice.
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
    const bool accepted = RunDialog(&window, dialog) == GTK_RESPONSE_ACCEPT;
    gtk_widget_destroy(dialog);
    return accepted;
}

// Saves to `file`, but not over a file its mode keeps from being written (that offers Save As),
// nor, unasked, over the window's file when another program changed it since it was read.
bool SaveTo(EditorWindow& window, const std::string& file) {
    const std::string shown = DisplayName(file);
    std::string reason;
    if (!WritableByMode(file, reason)) {
        std::fprintf(stderr, "lumar: not saved: %s: %s\n", shown.c_str(), reason.c_str());
        // The result is that of the Save As, so callers see true only when the text did reach a
        // file.
        return Confirm(window, GTK_MESSAGE_WARNING,
                       shown + ": " + reason +
                           ", so it was not saved. Save the text under another name?",
                       "Save _As...") &&
               SaveAs(window);
    }
    if (file == window.file) {
        const DiskIdentity now = ReadDiskIdentity(file);
        // A question is due only when the file exists, differs from window.disk and is not the
        // state held in kept_over. A file deleted in the meantime is therefore written again
        // without asking.
        const bool changed =
            now.exists && !(now == window.disk) && !(window.kept_over && now == *window.kept_over);
        if (changed &&
            !Confirm(window, GTK_MESSAGE_WARNING,
                     shown + " was changed on disk since it was read. Save over it? What the other "
                             "program wrote is then lost.",
                     "Save _Anyway"))
            return false;
    }
    std::string error;
    if (!SaveWindowAs(window, file, error)) {
        ShowError(&window, "cannot save " + error);
        return false;
    }
    SetStatus(window, "Saved " + shown);
    return true;
}

// A cancelled chooser counts as not saved, which makes AskAboutChanges keep the window open.
bool SaveAs(EditorWindow& window) {
    const std::string file = ChooseFile(window, GTK_FILE_CHOOSER_ACTION_SAVE, "Save As", "_Save");
    return !file.empty() && SaveTo(window, file);
}

bool Save(EditorWindow& window) {
    return window.file.empty() ? SaveAs(window) : SaveTo(window, window.file);
}

void OpenWindow(EditorWindow* parent, const std::string& file) {
    std::string error;
    if (OpenEditorWindow(file, error) == nullptr) ShowError(parent, "cannot open " + error);
}

void About(EditorWindow& window) {
    GtkWidget* dialog =
        gtk_message_dialog_new(GTK_WINDOW(window.window), GTK_DIALOG_MODAL, GTK_MESSAGE_INFO,
                               GTK_BUTTONS_CLOSE, "%s", ABOUT_TEXT);
    RunDialog(&window, dialog);
    gtk_widget_destroy(dialog);
}

// The clipboard commands act where the keyboard is: the text, or an entry of the search bar.
void EmitOnFocus(EditorWindow& window, const char* signal) {
    // Entries and text views have the clipboard signals under the same names, so one emission
    // serves either.
    GtkWidget* entry = FocusedEntry(window);
    g_signal_emit_by_name(entry != nullptr ? entry : window.view, signal);
}

void SelectAll(EditorWindow& window) {
    if (GtkWidget* entry = FocusedEntry(window); entry != nullptr) {
        // The end position -1 stands for the end of the entry's text.
        gtk_editable_select_region(GTK_EDITABLE(entry), 0, -1);
        return;
    }
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(window.buffer, &start, &end);
    gtk_text_buffer_select_range(window.buffer, &start, &end);
}

// Undone from the search bar, a Replace may be redone and undone again from there.
void UndoOrRedo(EditorWindow& window, bool redo) {
    GtkSourceBuffer* buffer = GTK_SOURCE_BUFFER(window.buffer);
    // The buffer is asked first, so an undo or redo with no step left does nothing.
    if (!UndoActsOnText(window) ||
        !(redo ? gtk_source_buffer_can_redo(buffer) : gtk_source_buffer_can_undo(buffer)))
        return;
    // Up only while an entry has the focus, so OnTextChanged records this undo or redo as the
    // bar's change; made from the text, it is recorded as an ordinary one.
    window.search.changing_text = FocusedEntry(window) != nullptr;
    redo ? gtk_source_buffer_redo(buffer) : gtk_source_buffer_undo(buffer);
    window.search.changing_text = false;
}

void RunCommand(EditorWindow& window, USHORT id) {
    switch (id) {
        case COMMAND_NEW: OpenWindow(&window, ""); break;
        case COMMAND_OPEN: {
            const std::string file =
                ChooseFile(window, GTK_FILE_CHOOSER_ACTION_OPEN, "Open", "_Open");
            if (!file.empty()) OpenWindow(&window, file);
            break;
        }
        case COMMAND_SAVE: Save(window); break;
        case COMMAND_SAVE_AS: SaveAs(window); break;
        case COMMAND_CLOSE: AskToClose(window); break;
        case COMMAND_QUIT: AskToQuit(); break;
        case COMMAND_UNDO:
        case COMMAND_REDO: UndoOrRedo(window, id == COMMAND_REDO); break;
        case COMMAND_CUT: EmitOnFocus(window, "cut-clipboard"); break;
        case COMMAND_COPY: EmitOnFocus(window, "copy-clipboard"); break;
        case COMMAND_PASTE: EmitOnFocus(window, "paste-clipboard"); break;
        case COMMAND_SELECT_ALL: SelectAll(window); break;
        case COMMAND_FIND: ShowSearchBar(window.search, false); break;
        case COMMAND_REPLACE: ShowSearchBar(window.search, true); break;
        case COMMAND_FIND_NEXT: FindNext(window.search, false); break;
        case COMMAND_FIND_PREVIOUS: FindNext(window.search, true); break;
        // The three view items share one step, which is not told which of them was chosen.
        case COMMAND_LINE_NUMBERS:
        case COMMAND_WORD_WRAP:
        case COMMAND_CURRENT_LINE: ApplyViewItems(window); break;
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
    // A command for a window closed since, or for one with a question open, is dropped and not
    // kept for later.
    if (window != nullptr && window->dialogs_open == 0) RunCommand(*window, command->id);
    return G_SOURCE_REMOVE;
}

// GLib calls this when the source goes, whether or not it ran, so RunQueuedCommand must not free
// the command itself.
void ForgetCommand(gpointer data) { delete static_cast<QueuedCommand*>(data); }

}  // namespace

// Only queues the command: it runs from the main loop, so one that opens a dialog or closes the
// window does not do so inside the caller. The source owns the new QueuedCommand and frees it
// through ForgetCommand.
void QueueHostCommand(HWND frame, host::FrameRequest, USHORT id) {
    g_idle_add_full(G_PRIORITY_DEFAULT, RunQueuedCommand, new QueuedCommand{frame, id},
                    ForgetCommand);
}

namespace {

enum class CloseAnswer { SAVED_OR_DISCARDED, KEEP_OPEN };

// For a modified window: Save (and saved), Close without Saving, or Cancel (or a failed save).
CloseAnswer AskAboutChanges(EditorWindow& window) {
    if (!IsModified(window)) return CloseAnswer::SAVED_OR_DISCARDED;
    // Brought to the front, so that a quit going through several windows shows which text each
    // question is about.
    gtk_window_present(GTK_WINDOW(window.window));
    const std::string name =
        window.file.empty() ? "this text" : "\"" + DisplayName(window.file) + "\"";
    GtkWidget* dialog = gtk_message_dialog_new(
        GTK_WINDOW(window.window), GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE,
        "Save the changes to %s before closing?", name.c_str());
    gtk_dialog_add_buttons(GTK_DIALOG(dialog), "Close _without Saving", GTK_RESPONSE_REJECT,
                           "_Cancel", GTK_RESPONSE_CANCEL, "_Save", GTK_RESPONSE_ACCEPT, nullptr);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    const gint answer = RunDialog(&window, dialog);
    gtk_widget_destroy(dialog);
    // Choosing Save is not enough to close: a failed save, or a cancelled Save As, keeps the
    // window and its text.
    if (answer == GTK_RESPONSE_ACCEPT)
        return Save(window) ? CloseAnswer::SAVED_OR_DISCARDED : CloseAnswer::KEEP_OPEN;
    // Dismissing the dialog gives neither answer, so it keeps the window open just as Cancel does.
    return answer == GTK_RESPONSE_REJECT ? CloseAnswer::SAVED_OR_DISCARDED : CloseAnswer::KEEP_OPEN;
}

}  // namespace

namespace {

// For windows whose macros run: one question naming how many run (Stop them and ..., Cancel).
bool AskToStopMacros(EditorWindow& window, ULONG running, const char* stop_label) {
    gtk_window_present(GTK_WINDOW(window.window));
    // A count of 1 gives "1 macro is running", 3 gives "3 macros are running". The cast makes the
    // argument fit %lu whatever the width of ULONG.
    GtkWidget* dialog = gtk_message_dialog_new(
        GTK_WINDOW(window.window), GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE,
        "%lu %s running", static_cast<unsigned long>(running),
        running == 1 ? "macro is" : "macros are");
    gtk_message_dialog_format_secondary_text(
        GTK_MESSAGE_DIALOG(dialog),
        "Stopped, each ends when the function it is in returns, so a "
        "file it is writing is finished first.");
    gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_Cancel", GTK_RESPONSE_CANCEL, stop_label,
                           GTK_RESPONSE_ACCEPT, nullptr);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
    const gint answer = RunDialog(&window, dialog);
    gtk_widget_destroy(dialog);
    return answer == GTK_RESPONSE_ACCEPT;
}

// With 2 and "quitting" this gives "Waiting for 2 macros to stop before quitting".
std::string WaitingText(ULONG running, const char* closing) {
    return "Waiting for " + std::to_string(running) + (running == 1 ? " macro" : " macros") +
           " to stop before " + closing;
}

// Set by AskToQuit before it halts the macros; MacroRunsChanged and CloseWaitingWindows go by it
// afterwards.
bool quitting = false;  // a quit waits for the macros of every window to end

ULONG MacrosRunningEverywhere() {
    ULONG running = 0;
    for (EditorWindow* window : EditorWindows()) running += window->macros_running;
    return running;
}

// From the main loop, not inside the delivery of the runs count: closes the windows whose
// wait is over.
gboolean CloseWaitingWindows(gpointer) {
    std::vector<HWND> frames;
    // The counts are read afresh, as they may have changed since this call was queued. A quit
    // needs the sum over all windows to be 0, a window waiting by itself only its own count. With
    // counts 0 and 2, a quit alone closes neither, but the first closes if its
    // close_when_macros_end is set.
    const bool all_ended = MacrosRunningEverywhere() == 0;
    for (EditorWindow* window : EditorWindows())
        if ((quitting && all_ended) ||
            (window->close_when_macros_end && window->macros_running == 0))
            frames.push_back(window->frame);
    // Closed in a second pass, so the window list is not walked while windows go, and each frame
    // is looked up again in case its window is already gone.
    for (HWND frame : frames)
        if (EditorWindow* window = FindEditorWindow(frame); window != nullptr)
            CloseEditorWindow(window);
    return G_SOURCE_REMOVE;
}

// Halting is a request: macros may still be running when this returns, so callers read the count
// again or leave the closing to MacroRunsChanged.
void HaltAndWait(EditorWindow& window, const char* closing) {
    host::HaltFrameMacros(window.frame);
    SetStatus(window, WaitingText(window.macros_running, closing));
}

}  // namespace

// True only when the window was closed by this call. False means either that the user called it
// off or that the closing waits for macros; CloseWaitingWindows then finishes it.
bool AskToClose(EditorWindow& window) {
    if (AskAboutChanges(window) == CloseAnswer::KEEP_OPEN) return false;
    if (window.macros_running != 0) {
        if (!AskToStopMacros(window, window.macros_running, "_Stop them and close")) return false;
        // Set before the halt, so that MacroRunsChanged already knows of the wait if the count
        // falls while the macros are being halted.
        window.close_when_macros_end = true;
        HaltAndWait(window, "closing");
        // If the macros are gone by now, the window closes at once below. A CloseWaitingWindows
        // call queued in the meantime is harmless, since it goes through the windows that still
        // exist.
        if (window.macros_running != 0) return false;
    }
    CloseEditorWindow(&window);
    return true;
}

void AskToQuit() {
    // By frame: while a question is open, a macro may open or close windows. Every changed
    // window is asked about before any is closed, so Cancel leaves them all open; then the
    // running macros, once, for all windows.
    std::vector<HWND> frames;
    for (EditorWindow* window : EditorWindows()) frames.push_back(window->frame);
    for (HWND frame : frames) {
        EditorWindow* window = FindEditorWindow(frame);
        if (window != nullptr && AskAboutChanges(*window) == CloseAnswer::KEEP_OPEN) return;
    }
    if (const ULONG running = MacrosRunningEverywhere(); running != 0) {
        // Takes the first window with macros running, then the active one instead if it has some.
        // The sum is above 0, so at least one window qualifies and asking is not null.
        EditorWindow* asking = nullptr;
        for (EditorWindow* window : EditorWindows())
            if (window->macros_running != 0 &&
                (asking == nullptr || gtk_window_is_active(GTK_WINDOW(window->window))))
                asking = window;
        if (!AskToStopMacros(*asking, running, "_Stop them and quit")) return;
        // Counted again, since macros may have ended while the question was open; at 0 the quit
        // goes straight on to the closing below.
        if (MacrosRunningEverywhere() != 0) {
            // Up before the first halt, so that a count reaching 0 during the halting already
            // queues the closing.
            quitting = true;
            for (EditorWindow* window : EditorWindows())
                if (window->macros_running != 0) HaltAndWait(*window, "quitting");
            // Windows without macros wait as well, so they too show the number still running
            // everywhere.
            for (EditorWindow* window : EditorWindows())
                if (window->macros_running == 0)
                    SetStatus(*window, WaitingText(MacrosRunningEverywhere(), "quitting"));
            // No window is closed yet: when the last macro ends, MacroRunsChanged queues
            // CloseWaitingWindows.
            return;
        }
    }
    for (HWND frame : frames)
        if (EditorWindow* window = FindEditorWindow(frame); window != nullptr)
            CloseEditorWindow(window);
}

// Expects window.macros_running to hold the new count already. While a wait goes on it shows the
// number left; during a quit that is the total, shown in every window, in place of the window's
// own.
void MacroRunsChanged(EditorWindow& window) {
    if (quitting) {
        const ULONG running = MacrosRunningEverywhere();
        if (running != 0)
            for (EditorWindow* each : EditorWindows())
                SetStatus(*each, WaitingText(running, "quitting"));
    } else if (window.close_when_macros_end && window.macros_running != 0) {
        SetStatus(window, WaitingText(window.macros_running, "closing"));
    }
    // Queued, because closing here would take the window away while its count is still being
    // reported. A window with its own wait closes at its own 0, even if a quit still waits for
    // others. Several calls may be queued; a later one finds only the windows still left.
    if ((quitting && MacrosRunningEverywhere() == 0) ||
        (window.close_when_macros_end && window.macros_running == 0))
        g_idle_add(CloseWaitingWindows, nullptr);
}

}  // namespace editor
