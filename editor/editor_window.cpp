// Making, filling and closing editor windows.
#include "editor/editor_window.h"

#include <cstdio>
#include <map>
#include <memory>

#include "editor/editor_menus.h"
#include "editor/menu_mirror.h"
#include "editor/window_commands.h"
#include "host/editor_windows.h"
#include "host/text_file.h"

namespace editor {

namespace {

constexpr int DEFAULT_WIDTH = 760;
constexpr int DEFAULT_HEIGHT = 520;
constexpr const char* PROGRAM_TITLE = "lumar";
constexpr const char* UNNAMED_TITLE = "Untitled";
constexpr const char* MODIFIED_MARK = "*";

std::map<HWND, std::unique_ptr<EditorWindow>>& Windows() {
    static std::map<HWND, std::unique_ptr<EditorWindow>> windows;
    return windows;
}

void UpdateTitle(EditorWindow& window) {
    std::string name = UNNAMED_TITLE;
    if (!window.file.empty()) {
        gchar* shown = g_filename_display_basename(window.file.c_str());  // UTF-8 whatever the name
        name = shown;
        g_free(shown);
    }
    const bool modified = gtk_text_buffer_get_modified(window.buffer);
    const std::string title = (modified ? MODIFIED_MARK : "") + name + " - " + PROGRAM_TITLE;
    gtk_window_set_title(GTK_WINDOW(window.window), title.c_str());
}

void OnModifiedChanged(GtkTextBuffer*, gpointer data) { UpdateTitle(*static_cast<EditorWindow*>(data)); }

gboolean OnDeleteEvent(GtkWidget*, GdkEvent*, gpointer data) {
    auto* window = static_cast<EditorWindow*>(data);
    if (window->dialogsOpen == 0) AskToClose(*window);
    return TRUE;  // closed by AskToClose, or kept
}

void BuildWidgets(EditorWindow& window) {
    window.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window.window), DEFAULT_WIDTH, DEFAULT_HEIGHT);
    GtkAccelGroup* accelerators = gtk_accel_group_new();
    gtk_window_add_accel_group(GTK_WINDOW(window.window), accelerators);

    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    window.menuBar = MirrorMenuBar(window.frame, EditorMenus(), accelerators);
    gtk_box_pack_start(GTK_BOX(box), window.menuBar, FALSE, FALSE, 0);
    if (GtkWidget* stop = MirroredItem(window.menuBar, COMMAND_STOP_MACROS)) gtk_widget_set_sensitive(stop, FALSE);
    g_object_unref(accelerators);

    GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
    window.view = gtk_text_view_new();
    gtk_text_view_set_monospace(GTK_TEXT_VIEW(window.view), TRUE);
    gtk_container_add(GTK_CONTAINER(scrolled), window.view);
    gtk_box_pack_start(GTK_BOX(box), scrolled, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(box), BuildMacroPane(window), FALSE, FALSE, 0);

    window.status = gtk_label_new("");
    gtk_label_set_xalign(GTK_LABEL(window.status), 0);
    gtk_label_set_ellipsize(GTK_LABEL(window.status), PANGO_ELLIPSIZE_END);
    gtk_widget_set_margin_start(window.status, 6);
    gtk_widget_set_margin_top(window.status, 2);
    gtk_widget_set_margin_bottom(window.status, 2);
    gtk_box_pack_start(GTK_BOX(box), window.status, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(window.window), box);

    window.buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(window.view));
    g_signal_connect(window.window, "delete-event", G_CALLBACK(OnDeleteEvent), &window);
}

void Fill(EditorWindow& window, const std::string& text) {
    gtk_text_buffer_set_text(window.buffer, text.data(), static_cast<gint>(text.size()));
    GtkTextIter start;
    gtk_text_buffer_get_start_iter(window.buffer, &start);
    gtk_text_buffer_place_cursor(window.buffer, &start);
    gtk_text_buffer_set_modified(window.buffer, FALSE);
    // The loaded text is where undo stops; the history starts after it.
    AttachUndoHistory(window.buffer, &window.undo);
    g_signal_connect(window.buffer, "modified-changed", G_CALLBACK(OnModifiedChanged), &window);
}

}  // namespace

bool ReadTextForWindow(const std::string& file, std::string& text, std::string& error) {
    std::string reason;
    switch (host::ReadFileBytes(file, text, reason)) {
        case host::FileReadResult::MISSING:
            text.clear();
            return true;
        case host::FileReadResult::FAILED:
            error = file + ": " + reason;
            return false;
        case host::FileReadResult::READ:
            break;
    }
    // With a length given, GLib also refuses a NUL, which a text buffer cannot hold.
    if (!g_utf8_validate_len(text.data(), text.size(), nullptr)) {
        error = file + ": not UTF-8 text; lumar opens UTF-8 text only, so the file is left as it is";
        return false;
    }
    return true;
}

EditorWindow* OpenEditorWindow(const std::string& file, std::string& error) {
    std::string text;
    if (!file.empty() && !ReadTextForWindow(file, text, error)) return nullptr;
    const HWND frame = host::AskForFrame(host::FrameRequest::EDITOR);
    if (frame == NULLHANDLE) {
        error = "no editor window could be made";
        return nullptr;
    }
    auto record = std::make_unique<EditorWindow>();
    EditorWindow& window = *record;
    window.frame = frame;
    window.file = file;
    BuildWidgets(window);
    Fill(window, text);
    UpdateTitle(window);
    Windows()[frame] = std::move(record);
    gtk_widget_show_all(window.window);
    gtk_widget_grab_focus(window.view);
    return &window;
}

EditorWindow* FindEditorWindow(HWND frame) {
    auto found = Windows().find(frame);
    return found != Windows().end() ? found->second.get() : nullptr;
}

std::vector<EditorWindow*> EditorWindows() {
    std::vector<EditorWindow*> all;
    for (auto& [frame, window] : Windows()) all.push_back(window.get());
    return all;
}

std::string WindowText(const EditorWindow& window) {
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(window.buffer, &start, &end);
    gchar* text = gtk_text_buffer_get_text(window.buffer, &start, &end, TRUE);
    std::string copy = text;
    g_free(text);
    return copy;
}

void ReplaceWindowText(EditorWindow& window, std::string_view text) {
    gtk_text_buffer_begin_user_action(window.buffer);
    gtk_text_buffer_set_text(window.buffer, text.data(), static_cast<gint>(text.size()));
    gtk_text_buffer_end_user_action(window.buffer);
}

void InsertWindowText(EditorWindow& window, std::string_view text) {
    gtk_text_buffer_begin_user_action(window.buffer);
    gtk_text_buffer_delete_selection(window.buffer, TRUE, TRUE);
    gtk_text_buffer_insert_at_cursor(window.buffer, text.data(), static_cast<gint>(text.size()));
    gtk_text_buffer_end_user_action(window.buffer);
}

std::string SelectedText(const EditorWindow& window) {
    GtkTextIter start, end;
    if (!gtk_text_buffer_get_selection_bounds(window.buffer, &start, &end)) return {};
    gchar* text = gtk_text_buffer_get_text(window.buffer, &start, &end, TRUE);
    std::string copy = text;
    g_free(text);
    return copy;
}

void SetStatus(EditorWindow& window, std::string_view text) {
    const std::string copy(text);
    gtk_label_set_text(GTK_LABEL(window.status), copy.c_str());
}

bool SaveWindowAs(EditorWindow& window, const std::string& file, std::string& error) {
    if (!host::WriteFileReplacing(file, WindowText(window), error)) {
        error = file + ": " + error;
        return false;
    }
    window.file = file;
    gtk_text_buffer_set_modified(window.buffer, FALSE);
    UpdateTitle(window);
    return true;
}

void CloseEditorWindow(EditorWindow* window) {
    auto found = Windows().find(window->frame);
    if (found == Windows().end()) return;
    std::unique_ptr<EditorWindow> record = std::move(found->second);
    Windows().erase(found);
    host::CloseFrame(record->frame);
    gtk_widget_destroy(record->window);
    if (Windows().empty()) gtk_main_quit();
}

gint RunDialog(EditorWindow* parent, GtkWidget* dialog) {
    if (parent == nullptr) return gtk_dialog_run(GTK_DIALOG(dialog));
    ++parent->dialogsOpen;
    const gint response = gtk_dialog_run(GTK_DIALOG(dialog));
    --parent->dialogsOpen;
    return response;
}

void ShowError(EditorWindow* parent, const std::string& message) {
    std::fprintf(stderr, "lumar: %s\n", message.c_str());
    GtkWidget* dialog = gtk_message_dialog_new(parent != nullptr ? GTK_WINDOW(parent->window) : nullptr,
                                               GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_CLOSE,
                                               "%s", message.c_str());
    RunDialog(parent, dialog);
    gtk_widget_destroy(dialog);
}

}  // namespace editor
