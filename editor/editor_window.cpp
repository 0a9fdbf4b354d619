// SPDX-License-Identifier: MIT
// Making, filling and closing editor windows.
#include "editor/editor_window.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "editor/editor_menus.h"
#include "editor/menu_mirror.h"
#include "editor/window_commands.h"
#include "host/editor_windows.h"

namespace editor {

namespace {

// Makes, fills, tracks and closes the editor's top-level windows. A map keyed by frame handle owns
// one record per window, and the signal handlers hold plain pointers to these records, so a record
// must outlive its widgets. Opening reads the file first, then asks for a frame, builds the
// widgets, fills the buffer and only then connects the buffer's handlers. From there buffer and
// focus signals refresh the menu items, while the file monitor and focus-in compare the file on
// disk with what the window knows. Closing the last window ends the GTK main loop.
constexpr int DEFAULT_WIDTH = 760;
constexpr int DEFAULT_HEIGHT = 520;
constexpr const char* PROGRAM_TITLE = "lumar";
constexpr const char* UNNAMED_TITLE = "Untitled";
constexpr const char* MODIFIED_MARK = "*";
constexpr const char* LANGUAGE_FOLDER =
    "../share/lumar/language-specs";  // from the program's folder
constexpr const char* REXX_LANGUAGE = "rexx";
constexpr const char* REXX_SUFFIXES[] = {".rexx", ".rex", ".cmd"};
constexpr int RESPONSE_RELOAD = 1;
constexpr int RESPONSE_KEEP = 2;
// The info value that BuildWidgets gives the URI targets and OnDrop tests for; it must differ from
// the values of the text view's own targets.
constexpr guint DROPPED_FILES = 1;  // the view's drop target for files
constexpr int RECENT_LIMIT = 12;

// How windows show their text: the View menu's choice, kept for the windows opened later.
struct ViewChoice {
    bool line_numbers = true;
    bool word_wrap = true;  // a long line shown whole
    bool current_line = true;
};
// OnOwnItem sets a new window's check items from this, and ApplyViewItems writes it back from the
// window it is called for. Windows already open keep their own look.
ViewChoice view_choice;

// The records sit behind unique_ptr so that their addresses stay fixed while the map changes;
// handlers and callers keep pointers to them.
std::map<HWND, std::unique_ptr<EditorWindow>>& Windows() {
    static std::map<HWND, std::unique_ptr<EditorWindow>> windows;
    return windows;
}

// Built at the first call and kept for the rest of the run. It is a manager of its own because
// GtkSourceView takes a search path only before the language files are first loaded, and so the
// default manager stays as it is.
GtkSourceLanguageManager* Languages() {
    static GtkSourceLanguageManager* manager = [] {
        GtkSourceLanguageManager* languages = gtk_source_language_manager_new();
        std::vector<std::string> folders;
        if (gchar* program = g_file_read_link("/proc/self/exe", nullptr); program != nullptr) {
            gchar* folder = g_path_get_dirname(program);
            // For a program at /usr/bin/lumar this gives /usr/bin/../share/lumar/language-specs.
            // It goes into the list first, ahead of the default folders.
            gchar* own = g_build_filename(folder, LANGUAGE_FOLDER, nullptr);
            folders.push_back(own);
            g_free(own);
            g_free(folder);
            g_free(program);
        }
        const gchar* const* defaults =
            gtk_source_language_manager_get_search_path(gtk_source_language_manager_get_default());
        for (; defaults != nullptr && *defaults != nullptr; ++defaults)
            folders.push_back(*defaults);
        // These pointers borrow from the strings in folders, so they are gathered after its last
        // push_back: a reallocation would move the strings. The setter makes its own copy of the
        // list.
        std::vector<const gchar*> path;
        for (const std::string& folder : folders) path.push_back(folder.c_str());
        path.push_back(nullptr);
        gtk_source_language_manager_set_search_path(languages, const_cast<gchar**>(path.data()));
        return languages;
    }();
    return manager;
}

// Ignores ASCII case, so "BUILD.CMD" ends with ".cmd". The length test keeps the pointer below
// from starting before the text.
bool EndsWith(const std::string& text, const char* suffix) {
    const std::string tail = suffix;
    if (text.size() < tail.size()) return false;
    return g_ascii_strcasecmp(text.c_str() + text.size() - tail.size(), suffix) == 0;
}

// REXX for our suffixes (".cmd" too, which GtkSourceView takes for batch files), else what
// GtkSourceView makes of the name and the first bytes.
GtkSourceLanguage* GuessLanguage(const std::string& file, const std::string& text) {
    // An unnamed text gets no language until SaveWindowAs gives it a name and guesses again.
    if (file.empty()) return nullptr;
    for (const char* suffix : REXX_SUFFIXES)
        if (EndsWith(file, suffix))
            return gtk_source_language_manager_get_language(Languages(), REXX_LANGUAGE);
    gchar* base = g_path_get_basename(file.c_str());
    // A sample of at most 4096 bytes is enough for the content type and keeps large files cheap.
    const std::size_t sample = std::min<std::size_t>(text.size(), 4096);
    gchar* type =
        g_content_type_guess(base, reinterpret_cast<const guchar*>(text.data()), sample, nullptr);
    GtkSourceLanguage* language =
        gtk_source_language_manager_guess_language(Languages(), base, type);
    g_free(type);
    g_free(base);
    return language;
}

// An unnamed text with changes shows as "*Untitled - lumar".
void UpdateTitle(EditorWindow& window) {
    const std::string name = window.file.empty() ? UNNAMED_TITLE : DisplayBaseName(window.file);
    const std::string title =
        (IsModified(window) ? MODIFIED_MARK : "") + name + " - " + PROGRAM_TITLE;
    gtk_window_set_title(GTK_WINDOW(window.window), title.c_str());
}

void UpdatePosition(EditorWindow& window) {
    GtkTextIter cursor;
    gtk_text_buffer_get_iter_at_mark(window.buffer, &cursor,
                                     gtk_text_buffer_get_insert(window.buffer));
    // The visual column counts a tab by its width on screen: with tabs of 8, the cursor behind one
    // leading tab is at visual column 8 and is shown as Col 9. Lines and columns count from 0 in
    // GTK and from 1 in the label.
    const guint column = gtk_source_view_get_visual_column(GTK_SOURCE_VIEW(window.view), &cursor);
    const std::string text = "Ln " + std::to_string(gtk_text_iter_get_line(&cursor) + 1) +
                             ", Col " + std::to_string(column + 1);
    gtk_label_set_text(GTK_LABEL(window.position), text.c_str());
}

void UpdateEncoding(EditorWindow& window) {
    gtk_label_set_text(GTK_LABEL(window.encoding), EncodingName(window.source).c_str());
}

void SetSensitive(EditorWindow& window, USHORT id, bool sensitive) {
    // An id without a menu item is passed over, so callers need not know which items the bar
    // holds.
    auto found = window.items.find(id);
    if (found != window.items.end()) gtk_widget_set_sensitive(found->second, sensitive);
}

void UpdateUndoItems(EditorWindow& window) {
    GtkSourceBuffer* buffer = GTK_SOURCE_BUFFER(window.buffer);
    // While an entry has the focus both items are greyed even if the text has something to undo,
    // unless the search bar made the last change to the text.
    const bool on_text = UndoActsOnText(window);
    SetSensitive(window, COMMAND_UNDO, on_text && gtk_source_buffer_can_undo(buffer));
    SetSensitive(window, COMMAND_REDO, on_text && gtk_source_buffer_can_redo(buffer));
}

void CheckDisk(EditorWindow& window);

void OnModifiedChanged(GtkTextBuffer*, gpointer data) {
    auto& window = *static_cast<EditorWindow*>(data);
    UpdateTitle(window);
    UpdateItems(window);
    if (gtk_widget_get_visible(window.info_bar)) CheckDisk(window);  // what Reload would drop
}

void OnChanged(GtkTextBuffer*, gpointer data) {
    auto& window = *static_cast<EditorWindow*>(data);
    // A status message lasts until the next change of the text, so code that edits and then
    // reports must set its message after the edit.
    gtk_label_set_text(GTK_LABEL(window.message), "");
    UpdatePosition(window);
    UpdateUndoItems(window);  // from the search bar, they depend on who changed the text last
}

void OnMarkSet(GtkTextBuffer* buffer, GtkTextIter*, GtkTextMark* mark, gpointer data) {
    // The signal comes for other marks too, such as the selection's other end; only the insert
    // mark is the cursor.
    if (mark == gtk_text_buffer_get_insert(buffer))
        UpdatePosition(*static_cast<EditorWindow*>(data));
}

void OnItemsMayChange(GObject*, GParamSpec*, gpointer data) {
    UpdateItems(*static_cast<EditorWindow*>(data));
}
void OnFocusMoved(GtkWindow*, GtkWidget*, gpointer data) {
    UpdateItems(*static_cast<EditorWindow*>(data));
}
void OnSearchTextChanged(GtkEditable*, gpointer data) {
    UpdateItems(*static_cast<EditorWindow*>(data));
}

gboolean OnDeleteEvent(GtkWidget*, GdkEvent*, gpointer data) {
    auto* window = static_cast<EditorWindow*>(data);
    // A close request is ignored while a dialog of this window runs. Closing would free the record
    // that RunDialog still counts down in when the dialog returns.
    if (window->dialogs_open == 0) AskToClose(*window);
    return TRUE;  // closed by AskToClose, or kept
}

// Shows the info bar when the file on disk is no longer the one the window read or wrote
// (nor one the user chose to keep their text over); hides it when it is again.
void CheckDisk(EditorWindow& window) {
    // An unnamed text has nothing on disk to compare with.
    if (window.file.empty()) return;
    const DiskIdentity now = ReadDiskIdentity(window.file);
    // kept_over is the state on disk that the user answered with Keep Mine. A later change by
    // another program differs from it too, so the bar comes back.
    if (now == window.disk || (window.kept_over && now == *window.kept_over)) {
        gtk_widget_hide(window.info_bar);
        return;
    }
    const std::string name = DisplayBaseName(window.file);
    std::string text = now.exists ? name + " was changed on disk by another program."
                                  : name + " was deleted from disk; Save writes it again.";
    if (now.exists && IsModified(window)) text += " Reload drops the changes made here.";
    gtk_label_set_text(GTK_LABEL(window.info_label), text.c_str());
    // A deleted file cannot be reloaded, which leaves Keep Mine as the one button.
    gtk_widget_set_visible(window.reload_button, now.exists);
    gtk_widget_show(window.info_bar);
    // Save depends on whether the file still exists, so a deletion must enable it even when the
    // text is unmodified.
    UpdateItems(window);
}

void OnDiskEvent(GFileMonitor*, GFile*, GFile*, GFileMonitorEvent event, gpointer data) {
    // These two events say nothing of new content. Any other event just prompts a comparison, so
    // the window's own save raises no bar once SaveWindowAs has noted the new state.
    if (event == G_FILE_MONITOR_EVENT_ATTRIBUTE_CHANGED ||
        event == G_FILE_MONITOR_EVENT_PRE_UNMOUNT)
        return;
    CheckDisk(*static_cast<EditorWindow*>(data));
}

gboolean OnFocusIn(GtkWidget*, GdkEvent*, gpointer data) {
    // Catches changes for files that have no working monitor, since Watch may end up without one.
    CheckDisk(*static_cast<EditorWindow*>(data));
    // FALSE lets GTK go on with its own handling of the focus.
    return FALSE;
}

void Watch(EditorWindow& window) {
    // Called again when a save changes the name; the old monitor must go first or it would keep
    // reporting on the old file.
    if (window.monitor != nullptr) {
        g_file_monitor_cancel(window.monitor);
        g_clear_object(&window.monitor);
    }
    if (window.file.empty()) return;
    GFile* location = g_file_new_for_path(window.file.c_str());
    window.monitor = g_file_monitor_file(location, G_FILE_MONITOR_NONE, nullptr, nullptr);
    g_object_unref(location);
    // A monitor that could not be made is no error: OnFocusIn still compares the file with the
    // disk.
    if (window.monitor != nullptr)
        g_signal_connect(window.monitor, "changed", G_CALLBACK(OnDiskEvent), &window);
}

void OnInfoResponse(GtkInfoBar*, gint response, gpointer data) {
    auto& window = *static_cast<EditorWindow*>(data);
    // Any response other than Reload counts as keeping the text. After a failed reload the bar is
    // not hidden here.
    if (response == RESPONSE_RELOAD) {
        std::string error;
        if (!ReloadWindow(window, error)) ShowError(&window, "cannot reload " + error);
    } else {
        window.kept_over = ReadDiskIdentity(window.file);
        gtk_widget_hide(window.info_bar);
    }
}

// Adds the file to the recently used files, as lumar's.
void Remember(const std::string& file) {
    // g_filename_to_uri refuses relative names, so the name is made absolute first.
    gchar* absolute = g_canonicalize_filename(file.c_str(), nullptr);
    gchar* uri = g_filename_to_uri(absolute, nullptr, nullptr);
    if (uri != nullptr) {
        gchar* type = g_content_type_guess(absolute, nullptr, 0, nullptr);
        gchar* mime = g_content_type_get_mime_type(type);
        GtkRecentData data{};
        // GTK does not accept an entry without a MIME type, hence the fallback.
        data.mime_type = mime != nullptr ? mime : const_cast<gchar*>("text/plain");
        // Must be the same name that RecentMenu filters by, or the file would not show up in Open
        // Recent.
        data.app_name = const_cast<gchar*>(g_get_application_name());
        data.app_exec = const_cast<gchar*>("lumar %f");
        gtk_recent_manager_add_full(gtk_recent_manager_get_default(), uri, &data);
        g_free(mime);
        g_free(type);
    }
    g_free(uri);
    g_free(absolute);
}

std::string FileOfUri(const gchar* uri) {
    std::string file;
    if (gchar* name = g_filename_from_uri(uri, nullptr, nullptr); name != nullptr) {
        file = name;
        g_free(name);
    }
    return file;
}

struct PendingOpen {
    // A handle and not a pointer, because the window may be closed before the main loop gets here.
    // FindEditorWindow then returns null, and ShowError works without a parent.
    HWND frame;
    std::vector<std::string> files;
};

// Files dropped on a window, or chosen in Open Recent, open from the main loop: not inside
// the drag or the menu that brought them.
gboolean OpenPending(gpointer data) {
    // Takes over the record that OpenLater allocated and frees it on return.
    std::unique_ptr<PendingOpen> pending(static_cast<PendingOpen*>(data));
    for (const std::string& file : pending->files) {
        std::string error;
        // One file that fails does not stop the rest; each failure gets its own dialog.
        if (OpenEditorWindow(file, error) == nullptr)
            ShowError(FindEditorWindow(pending->frame), "cannot open " + error);
    }
    // Must run just once, since the data is freed by now.
    return G_SOURCE_REMOVE;
}

void OpenLater(HWND frame, std::vector<std::string> files) {
    if (!files.empty()) g_idle_add(OpenPending, new PendingOpen{frame, std::move(files)});
}

void OnDrop(GtkWidget* view, GdkDragContext* context, gint, gint, GtkSelectionData* data,
            guint info, guint time, gpointer user) {
    if (info != DROPPED_FILES) return;  // text: the view's own drop
    // This handler runs before the view's own. Without the stop, the view would go on to treat the
    // file list as its own drop and finish the drag a second time.
    g_signal_stop_emission_by_name(view, "drag-data-received");
    std::vector<std::string> files;
    gchar** uris = gtk_selection_data_get_uris(data);
    for (gchar** uri = uris; uris != nullptr && *uri != nullptr; ++uri)
        if (std::string file = FileOfUri(*uri); !file.empty()) files.push_back(file);
    g_strfreev(uris);
    // The drop succeeds when at least one URI named a local file. FALSE tells the source not to
    // delete what was dragged.
    gtk_drag_finish(context, !files.empty(), FALSE, time);
    OpenLater(static_cast<EditorWindow*>(user)->frame, std::move(files));
}

void OnRecentChosen(GtkRecentChooser* chooser, gpointer data) {
    gchar* uri = gtk_recent_chooser_get_current_uri(chooser);
    if (uri == nullptr) return;
    OpenLater(static_cast<EditorWindow*>(data)->frame, {FileOfUri(uri)});
    g_free(uri);
}

GtkWidget* RecentMenu(EditorWindow& window) {
    GtkWidget* menu = gtk_recent_chooser_menu_new_for_manager(gtk_recent_manager_get_default());
    GtkRecentChooser* chooser = GTK_RECENT_CHOOSER(menu);
    GtkRecentFilter* filter = gtk_recent_filter_new();
    // Shows the entries that Remember registered under this application name, not those of other
    // programs.
    gtk_recent_filter_add_application(filter, g_get_application_name());
    gtk_recent_chooser_set_filter(chooser, filter);
    gtk_recent_chooser_set_local_only(chooser, TRUE);
    gtk_recent_chooser_set_show_not_found(chooser, FALSE);
    gtk_recent_chooser_set_sort_type(chooser, GTK_RECENT_SORT_MRU);
    gtk_recent_chooser_set_limit(chooser, RECENT_LIMIT);
    g_signal_connect(menu, "item-activated", G_CALLBACK(OnRecentChosen), &window);
    return menu;
}

void OnOwnItem(EditorWindow& window, USHORT id, GtkWidget* item, GtkAccelGroup* accelerators) {
    // This map is how SetSensitive and ApplyViewItems find an item by its command id later.
    window.items[id] = item;
    switch (id) {
        case COMMAND_RECENT:
            gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), RecentMenu(window));
            break;
        case COMMAND_FIND_NEXT:
            // F3 comes in addition to the accelerator from the menu table, since a table row has
            // room for one.
            gtk_widget_add_accelerator(item, "activate", accelerators, GDK_KEY_F3,
                                       GdkModifierType(0), GtkAccelFlags(0));
            break;
        case COMMAND_FIND_PREVIOUS:
            gtk_widget_add_accelerator(item, "activate", accelerators, GDK_KEY_F3, GDK_SHIFT_MASK,
                                       GtkAccelFlags(0));
            break;
        case COMMAND_LINE_NUMBERS:
            // Only the item is set here, as the view does not exist while the menu bar is built.
            // ApplyViewItems carries the state over to the view.
            gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), view_choice.line_numbers);
            break;
        case COMMAND_WORD_WRAP:
            gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), view_choice.word_wrap);
            break;
        case COMMAND_CURRENT_LINE:
            gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), view_choice.current_line);
            break;
        default: break;
    }
}

GtkWidget* StatusLabel(const char* role, float align) {
    GtkWidget* label = gtk_label_new("");
    gtk_label_set_xalign(GTK_LABEL(label), align);
    gtk_label_set_single_line_mode(GTK_LABEL(label), TRUE);
    gtk_widget_set_margin_start(label, 6);
    gtk_widget_set_margin_end(label, 6);
    // The text is not displayed; it tells assistive tools which of the status labels this is.
    atk_object_set_description(gtk_widget_get_accessible(label), role);
    return label;
}

void BuildStatusLine(EditorWindow& window, GtkWidget* box) {
    GtkWidget* line = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_widget_set_margin_top(line, 2);
    gtk_widget_set_margin_bottom(line, 2);
    window.message = StatusLabel("status message", 0);
    // The message takes the line's spare width and is cut with an ellipsis, so a long one does not
    // widen the window.
    gtk_label_set_ellipsize(GTK_LABEL(window.message), PANGO_ELLIPSIZE_END);
    window.position = StatusLabel("cursor position", 1);
    window.encoding = StatusLabel("encoding", 1);
    gtk_box_pack_start(GTK_BOX(line), window.message, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(line), window.position, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(line), window.encoding, FALSE, FALSE, 0);
    gtk_box_pack_end(GTK_BOX(box), line, FALSE, FALSE, 0);
}

void BuildInfoBar(EditorWindow& window, GtkWidget* box) {
    window.info_bar = gtk_info_bar_new();
    gtk_info_bar_set_message_type(GTK_INFO_BAR(window.info_bar), GTK_MESSAGE_WARNING);
    window.info_label = gtk_label_new("");
    gtk_label_set_line_wrap(GTK_LABEL(window.info_label), TRUE);
    gtk_container_add(GTK_CONTAINER(gtk_info_bar_get_content_area(GTK_INFO_BAR(window.info_bar))),
                      window.info_label);
    window.reload_button =
        gtk_info_bar_add_button(GTK_INFO_BAR(window.info_bar), "_Reload", RESPONSE_RELOAD);
    gtk_info_bar_add_button(GTK_INFO_BAR(window.info_bar), "_Keep Mine", RESPONSE_KEEP);
    g_signal_connect(window.info_bar, "response", G_CALLBACK(OnInfoResponse), &window);
    // The order matters. CheckDisk later shows just the bar, so its children must be made visible
    // now; then the bar is hidden, and no-show-all keeps the show_all at the end of
    // OpenEditorWindow from revealing it.
    gtk_widget_show_all(window.info_bar);
    gtk_widget_hide(window.info_bar);
    gtk_widget_set_no_show_all(window.info_bar, TRUE);
    gtk_box_pack_start(GTK_BOX(box), window.info_bar, FALSE, FALSE, 0);
}

// window.frame must be set before this call, since the menu bar is mirrored from that frame. The
// buffer's own handlers are left to Connect.
void BuildWidgets(EditorWindow& window) {
    window.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window.window), DEFAULT_WIDTH, DEFAULT_HEIGHT);
    GtkAccelGroup* accelerators = gtk_accel_group_new();
    gtk_window_add_accel_group(GTK_WINDOW(window.window), accelerators);

    window.content = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    GtkWidget* box = window.content;
    OwnItemHooks hooks;
    hooks.is_check_item = IsCheckCommand;
    hooks.made = [&window, accelerators](USHORT id, GtkWidget* item) {
        OnOwnItem(window, id, item, accelerators);
    };
    window.menu_bar = MirrorMenuBar(window.frame, EditorMenus(), accelerators, hooks);
    gtk_box_pack_start(GTK_BOX(box), window.menu_bar, FALSE, FALSE, 0);
    SetSensitive(window, COMMAND_STOP_MACROS, false);  // until a macro of the window runs
    // The window took its own reference when the group was added, so the one from creation can go.
    g_object_unref(accelerators);
    BuildInfoBar(window, box);

    window.view = gtk_source_view_new();
    window.buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(window.view));
    // The text is the file's bytes as they are: no newline added at the end, or taken away.
    gtk_source_buffer_set_implicit_trailing_newline(GTK_SOURCE_BUFFER(window.buffer), FALSE);
    gtk_text_view_set_monospace(GTK_TEXT_VIEW(window.view), TRUE);
    gtk_source_view_set_auto_indent(GTK_SOURCE_VIEW(window.view), TRUE);
    gtk_source_view_set_show_line_marks(GTK_SOURCE_VIEW(window.view), FALSE);
    // Needs the view, which is why it comes after it. Search messages reach the status line
    // through the callback, which looks up window.message when called; that label is made further
    // down.
    BuildSearchBar(window.search, GTK_SOURCE_VIEW(window.view),
                   [&window](const std::string& text) { SetStatus(window, text); });
    gtk_box_pack_start(GTK_BOX(box), window.search.bar, FALSE, FALSE, 0);

    GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_container_add(GTK_CONTAINER(scrolled), window.view);
    gtk_box_pack_start(GTK_BOX(box), scrolled, TRUE, TRUE, 0);
    window.panes = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_pack_start(GTK_BOX(box), window.panes, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(window.panes), BuildMacroPane(window), TRUE, TRUE, 0);
    BuildStatusLine(window, box);
    gtk_container_add(GTK_CONTAINER(window.window), box);

    // A stand-by that OpenEditorWindow releases and replaces with the source the file was loaded
    // through.
    window.source = gtk_source_file_new();
    g_signal_connect(window.window, "delete-event", G_CALLBACK(OnDeleteEvent), &window);
    g_signal_connect(window.window, "focus-in-event", G_CALLBACK(OnFocusIn), &window);
    GtkTargetList* targets = gtk_drag_dest_get_target_list(window.view);
    // Added to the view's existing targets, not put in their place, so dropping text goes on
    // working.
    if (targets != nullptr) gtk_target_list_add_uri_targets(targets, DROPPED_FILES);
    g_signal_connect(window.view, "drag-data-received", G_CALLBACK(OnDrop), &window);
}

// Called after the first fill of the buffer, so loading the text does not run these handlers on a
// window that is still being set up.
void Connect(EditorWindow& window) {
    g_signal_connect(window.buffer, "modified-changed", G_CALLBACK(OnModifiedChanged), &window);
    g_signal_connect(window.buffer, "changed", G_CALLBACK(OnChanged), &window);
    g_signal_connect(window.buffer, "mark-set", G_CALLBACK(OnMarkSet), &window);
    g_signal_connect(window.buffer, "notify::can-undo", G_CALLBACK(OnItemsMayChange), &window);
    g_signal_connect(window.buffer, "notify::can-redo", G_CALLBACK(OnItemsMayChange), &window);
    g_signal_connect(window.buffer, "notify::has-selection", G_CALLBACK(OnItemsMayChange), &window);
    g_signal_connect(window.search.entry, "changed", G_CALLBACK(OnSearchTextChanged), &window);
    // Connected after GTK's own handler, so that FocusedEntry already sees the new focus when the
    // items are updated.
    g_signal_connect_after(window.window, "set-focus", G_CALLBACK(OnFocusMoved), &window);
}

// A file that has a window already: the same file on disk, or the same name when it is new.
EditorWindow* WindowOnFile(const std::string& file) {
    if (file.empty()) return nullptr;
    const DiskIdentity wanted = ReadDiskIdentity(file);
    gchar* canonical = g_canonicalize_filename(file.c_str(), nullptr);
    EditorWindow* found = nullptr;
    for (auto& [frame, window] : Windows()) {
        if (window->file.empty()) continue;
        // Read afresh instead of using window->disk, which is out of date when another program has
        // replaced the file since.
        const DiskIdentity other = ReadDiskIdentity(window->file);
        gchar* theirs = g_canonicalize_filename(window->file.c_str(), nullptr);
        // Two hard links to one file match by device and inode though their names differ. If
        // either file is missing, the absolute names decide, so "a" and "./a" match.
        const bool same = wanted.exists && other.exists
                              ? wanted.device == other.device && wanted.inode == other.inode
                              : g_strcmp0(canonical, theirs) == 0;
        g_free(theirs);
        if (same) {
            found = window.get();
            break;
        }
    }
    g_free(canonical);
    return found;
}

void GoToLine(EditorWindow& window, int line) {
    // Zero or less means that no line was asked for and the cursor stays where it is.
    if (line <= 0) return;
    GtkTextIter at;
    gtk_text_buffer_get_iter_at_line(window.buffer, &at, line - 1);
    gtk_text_buffer_place_cursor(window.buffer, &at);
    // Scrolls to a mark and not to the iterator, because GTK may still be working out line heights
    // and finishes the scroll once they are known. The line lands about 30% below the top.
    gtk_text_view_scroll_to_mark(GTK_TEXT_VIEW(window.view),
                                 gtk_text_buffer_get_insert(window.buffer), 0.1, TRUE, 0, 0.3);
}

}  // namespace

// Returns the window already on the file, brought to the front, or a new one. The map owns the
// result, so callers must not free it. On null no record is left behind.
EditorWindow* OpenEditorWindow(const std::string& file, std::string& error, int line) {
    if (EditorWindow* open = WindowOnFile(file); open != nullptr) {
        GoToLine(*open, line);
        gtk_window_present(GTK_WINDOW(open->window));
        return open;
    }
    auto record = std::make_unique<EditorWindow>();
    EditorWindow& window = *record;
    // The text is read before a frame is asked for, so a refused file costs no window.
    GtkSourceBuffer* probe = gtk_source_buffer_new(nullptr);
    GtkSourceFile* probe_source = gtk_source_file_new();
    gtk_source_buffer_set_implicit_trailing_newline(probe, FALSE);
    // Taken before reading: a change made while the file is read shows as a change on disk.
    const DiskIdentity read = ReadDiskIdentity(file);
    const bool readable = file.empty() || LoadFile(probe, probe_source, file, error);
    std::string text;
    if (readable) {
        GtkTextIter start, end;
        gtk_text_buffer_get_bounds(GTK_TEXT_BUFFER(probe), &start, &end);
        gchar* loaded = gtk_text_buffer_get_text(GTK_TEXT_BUFFER(probe), &start, &end, TRUE);
        text = loaded;
        g_free(loaded);
    }
    g_object_unref(probe);
    if (!readable) {
        g_object_unref(probe_source);
        return nullptr;
    }
    const HWND frame = host::AskForFrame(host::FrameRequest::EDITOR);
    if (frame == NULLHANDLE) {
        g_object_unref(probe_source);
        error = "no editor window could be made";
        return nullptr;
    }
    window.frame = frame;
    window.file = file;
    BuildWidgets(window);
    // Drops the source BuildWidgets made; the reference to probe_source passes to the window, so
    // it is not released again here.
    g_object_unref(window.source);
    window.source = probe_source;  // with the encoding and line ends the file was read in
    GtkSourceBuffer* buffer = GTK_SOURCE_BUFFER(window.buffer);
    // Keeps the first fill out of the undo history; otherwise Undo would empty a freshly opened
    // file.
    gtk_source_buffer_begin_not_undoable_action(buffer);
    gtk_text_buffer_set_text(window.buffer, text.data(), static_cast<gint>(text.size()));
    gtk_source_buffer_end_not_undoable_action(buffer);
    GtkTextIter start;
    gtk_text_buffer_get_start_iter(window.buffer, &start);
    gtk_text_buffer_place_cursor(window.buffer, &start);
    // Setting the text marked the buffer as modified. This is cleared before Connect, so no
    // handler sees the change.
    gtk_text_buffer_set_modified(window.buffer, FALSE);
    gtk_source_buffer_set_language(buffer, GuessLanguage(file, text));
    gtk_source_buffer_set_highlight_matching_brackets(buffer, TRUE);
    window.disk = read;
    // A name that does not exist yet joins the recent files at its first save.
    if (window.disk.exists) Remember(file);
    Connect(window);
    UpdateTitle(window);
    UpdatePosition(window);
    UpdateEncoding(window);
    Watch(window);
    // The reference stays valid, as the move hands over the pointer and not the record. From here
    // FindEditorWindow finds the window.
    Windows()[frame] = std::move(record);
    ApplyViewItems(window);
    UpdateItems(window);
    gtk_widget_show_all(window.window);
    gtk_widget_grab_focus(window.view);
    // Done last, when the view has its text and is shown.
    GoToLine(window, line);
    return &window;
}

EditorWindow* FindEditorWindow(HWND frame) {
    auto found = Windows().find(frame);
    return found != Windows().end() ? found->second.get() : nullptr;
}

// Ordered by frame handle, not by time of opening. The pointers hold until the window in question
// is closed.
std::vector<EditorWindow*> EditorWindows() {
    std::vector<EditorWindow*> all;
    for (auto& [frame, window] : Windows()) all.push_back(window.get());
    return all;
}

// TRUE includes text hidden by tags, so the result is the whole buffer. The copy is needed because
// GTK's string must be freed with g_free.
std::string WindowText(const EditorWindow& window) {
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(window.buffer, &start, &end);
    gchar* text = gtk_text_buffer_get_text(window.buffer, &start, &end, TRUE);
    std::string copy = text;
    g_free(text);
    return copy;
}

void ReplaceWindowText(EditorWindow& window, std::string_view text) {
    // The removal of the old text and the insertion of the new form one user action, so a single
    // Undo brings the old text back. GTK requires the text to be valid UTF-8.
    gtk_text_buffer_begin_user_action(window.buffer);
    gtk_text_buffer_set_text(window.buffer, text.data(), static_cast<gint>(text.size()));
    gtk_text_buffer_end_user_action(window.buffer);
}

void InsertWindowText(EditorWindow& window, std::string_view text) {
    gtk_text_buffer_begin_user_action(window.buffer);
    // Does nothing without a selection, and then the text simply goes in at the cursor. Being in
    // the same user action, one Undo reverts both steps.
    gtk_text_buffer_delete_selection(window.buffer, TRUE, TRUE);
    gtk_text_buffer_insert_at_cursor(window.buffer, text.data(), static_cast<gint>(text.size()));
    gtk_text_buffer_end_user_action(window.buffer);
}

std::string SelectedText(const EditorWindow& window) {
    GtkTextIter start, end;
    // No selection gives an empty string.
    if (!gtk_text_buffer_get_selection_bounds(window.buffer, &start, &end)) return {};
    gchar* text = gtk_text_buffer_get_text(window.buffer, &start, &end, TRUE);
    std::string copy = text;
    g_free(text);
    return copy;
}

bool IsModified(const EditorWindow& window) { return gtk_text_buffer_get_modified(window.buffer); }

GtkWidget* FocusedEntry(const EditorWindow& window) {
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window.window));
    // The search bar's entry counts, as does any other GtkEntry in the window; the text view does
    // not.
    return focus != nullptr && GTK_IS_ENTRY(focus) ? focus : nullptr;
}

bool UndoActsOnText(const EditorWindow& window) {
    // With the focus in an entry, Undo would normally belong to that entry. The exception is a
    // change the search bar itself has just made to the text.
    return FocusedEntry(window) == nullptr || window.search.changed_text_last;
}

void SetStatus(EditorWindow& window, std::string_view text) {
    // One line, whatever the text holds: line ends and other controls shown as spaces.
    std::string line(text);
    // The cast matters where char is signed: bytes of multi-byte UTF-8 characters would be
    // negative and turn into spaces. "ab\ncd" becomes "ab cd".
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 0x20 || c == '\x7f') c = ' ';
    gtk_label_set_text(GTK_LABEL(window.message), line.c_str());
}

bool SaveWindowAs(EditorWindow& window, const std::string& file, std::string& error) {
    // On failure the window keeps its name, its known disk state and its modified mark.
    if (!SaveFile(GTK_SOURCE_BUFFER(window.buffer), window.source, file, error)) return false;
    // Compared before the name is overwritten on the next line.
    const bool renamed = file != window.file;
    window.file = file;
    // Read after writing, so that CheckDisk recognises this save as the window's own.
    window.disk = ReadDiskIdentity(file);
    window.kept_over.reset();
    gtk_widget_hide(window.info_bar);
    gtk_text_buffer_set_modified(window.buffer, FALSE);
    if (renamed) {
        // The monitor and the language depend on the name, so a plain save leaves both alone.
        Watch(window);
        gtk_source_buffer_set_language(GTK_SOURCE_BUFFER(window.buffer),
                                       GuessLanguage(file, WindowText(window)));
    }
    Remember(file);
    UpdateTitle(window);
    UpdateItems(window);
    return true;
}

bool ReloadWindow(EditorWindow& window, std::string& error) {
    const DiskIdentity read = ReadDiskIdentity(window.file);  // before reading, as at opening
    if (!read.exists) {                                       // gone since the info bar offered it
        error = DisplayName(window.file) + ": the file is no longer there";
        return false;
    }
    // On failure the known disk state is not updated, so the file still counts as changed on disk.
    if (!LoadFile(GTK_SOURCE_BUFFER(window.buffer), window.source, window.file, error))
        return false;
    window.disk = read;
    window.kept_over.reset();
    gtk_widget_hide(window.info_bar);
    UpdateEncoding(window);
    UpdateTitle(window);
    UpdateItems(window);
    return true;
}

// Runs on each focus move and selection change. The file is looked up on disk only for a named,
// unmodified text, since the two earlier tests for Save settle the other cases.
void UpdateItems(EditorWindow& window) {
    UpdateUndoItems(window);
    // A deleted file may be written again, and an unnamed text saved under a name.
    SetSensitive(
        window, COMMAND_SAVE,
        IsModified(window) || window.file.empty() || !ReadDiskIdentity(window.file).exists);
    const bool selected = gtk_text_buffer_get_has_selection(window.buffer);
    SetSensitive(window, COMMAND_CUT, selected);
    SetSensitive(window, COMMAND_COPY, selected);
    const bool searching = HasSearchText(window.search);
    SetSensitive(window, COMMAND_FIND_NEXT, searching);
    SetSensitive(window, COMMAND_FIND_PREVIOUS, searching);
}

void ApplyViewItems(EditorWindow& window) {
    // The check item is the source of truth: its state is stored in view_choice and returned for
    // the view. Without an item the stored choice applies.
    auto active = [&window](USHORT id, bool& choice) {
        auto found = window.items.find(id);
        if (found != window.items.end())
            choice = gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(found->second));
        return choice;
    };
    GtkSourceView* view = GTK_SOURCE_VIEW(window.view);
    gtk_source_view_set_show_line_numbers(view,
                                          active(COMMAND_LINE_NUMBERS, view_choice.line_numbers));
    gtk_text_view_set_wrap_mode(
        GTK_TEXT_VIEW(view),
        active(COMMAND_WORD_WRAP, view_choice.word_wrap) ? GTK_WRAP_WORD_CHAR : GTK_WRAP_NONE);
    gtk_source_view_set_highlight_current_line(
        view, active(COMMAND_CURRENT_LINE, view_choice.current_line));
}

void CloseEditorWindow(EditorWindow* window) {
    auto found = Windows().find(window->frame);
    if (found == Windows().end()) return;
    // Taken out of the map first, so lookups no longer find a window that is going away, yet kept
    // alive to the end of this function because handlers may still be called with its address
    // while the widgets are destroyed.
    std::unique_ptr<EditorWindow> record = std::move(found->second);
    Windows().erase(found);
    host::CloseFrame(record->frame);
    if (record->monitor != nullptr) {
        g_file_monitor_cancel(record->monitor);
        g_clear_object(&record->monitor);
    }
    // Its focus moves while its widgets go: nothing may look at the items by then.
    g_signal_handlers_disconnect_by_func(record->window, reinterpret_cast<gpointer>(OnFocusMoved),
                                         record.get());
    gtk_widget_destroy(record->window);
    ReleaseSearchBar(record->search);
    g_clear_object(&record->source);
    // gtk_main_quit ends the main loop, so closing the last window ends the editor's run.
    if (Windows().empty()) gtk_main_quit();
}

gint RunDialog(EditorWindow* parent, GtkWidget* dialog) {
    if (parent == nullptr) return gtk_dialog_run(GTK_DIALOG(dialog));
    // gtk_dialog_run spins a nested main loop in which the parent can still get a delete event;
    // OnDeleteEvent checks this count. It is a counter because a second dialog may open while the
    // first runs. Destroying the dialog is left to the caller.
    ++parent->dialogs_open;
    const gint response = gtk_dialog_run(GTK_DIALOG(dialog));
    --parent->dialogs_open;
    return response;
}

void ShowError(EditorWindow* parent, const std::string& message) {
    std::fprintf(stderr, "lumar: %s\n", message.c_str());
    // The message goes through "%s", so a percent sign in a file name is not taken as a format.
    // Without a parent the dialog stands alone.
    GtkWidget* dialog = gtk_message_dialog_new(
        parent != nullptr ? GTK_WINDOW(parent->window) : nullptr, GTK_DIALOG_MODAL,
        GTK_MESSAGE_ERROR, GTK_BUTTONS_CLOSE, "%s", message.c_str());
    RunDialog(parent, dialog);
    gtk_widget_destroy(dialog);
}

}  // namespace editor
