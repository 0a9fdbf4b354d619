// SPDX-License-Identifier: MIT
// The panes and the queue that feeds them.
//
// The listeners run on whichever thread the host calls them on (a macro's, a profile's, one
// that registered an item) and only append to the queue under its lock, scheduling one idle
// callback on the main thread when the queue was empty. That callback takes the whole queue
// and hands each event to its window, found by frame then; events for a window closed
// meanwhile are dropped. Profile lines, which belong to no frame, go to the first open
// window, or wait for the first window to open.
#include "editor/macro_pane.h"

#include <algorithm>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

#include "editor/editor_menus.h"
#include "editor/editor_window.h"
#include "editor/menu_mirror.h"
#include "editor/window_commands.h"
#include "host/profile_runner.h"

namespace editor {

namespace {

constexpr int PANE_HEIGHT = 140;
constexpr const char* PANE_TITLE = "Macro output";
constexpr const char* ERROR_TAG = "error";
constexpr const char* HEADING_TAG = "heading";
constexpr const char* END_MARK = "end";  // stays at the end as lines come

enum class EventKind { LINE, RUNS, MENUS };

struct Event {
    EventKind kind = EventKind::LINE;
    HWND frame = NULLHANDLE;  // NULLHANDLE: a profile's line
    std::string heading;      // LINE: whose line
    bool error = false;       // LINE: an error or trace line
    std::string text;         // LINE
    ULONG running = 0;        // RUNS
};

// Lines the pane would show, counting the line ends inside a said text.
std::size_t LinesOf(const Event& event) {
    if (event.kind != EventKind::LINE) return 0;
    return 1 + static_cast<std::size_t>(std::count(event.text.begin(), event.text.end(), '\n'));
}

// A macro that says for ever writes faster than a pane can show, so the queue holds no more
// lines for a window than its pane keeps: the oldest waiting line of that window goes, as the
// pane would cut it anyway (the standard streams have had every line).
struct EventQueue {
    std::mutex lock;
    std::deque<Event> events;
    std::map<HWND, std::size_t> waiting_lines;  // of the events, by window (NULLHANDLE: profiles')
};

EventQueue& Queue() {
    static EventQueue queue;
    return queue;
}

// Profile lines that came while no window was open; main thread only.
std::vector<Event>& WaitingProfileLines() {
    static std::vector<Event> waiting;
    return waiting;
}

gboolean DeliverEvents(gpointer);

void Post(Event event) {
    bool first = false;
    {
        EventQueue& queue = Queue();
        std::lock_guard guard(queue.lock);
        first = queue.events.empty();
        const HWND frame = event.frame;
        std::size_t& waiting = queue.waiting_lines[frame];
        waiting += LinesOf(event);
        queue.events.push_back(std::move(event));
        for (auto oldest = queue.events.begin();
             waiting > PANE_LINE_LIMIT && oldest != queue.events.end();) {
            if (oldest->kind == EventKind::LINE && oldest->frame == frame &&
                waiting - LinesOf(*oldest) > 0) {
                waiting -= LinesOf(*oldest);
                oldest = queue.events.erase(oldest);
            } else {
                ++oldest;
            }
        }
    }
    if (first) g_idle_add(DeliverEvents, nullptr);
}

bool& ScrollScheduled() {  // main thread only
    static bool scheduled = false;
    return scheduled;
}

// Each pane that got lines shows its last one. Done when the main loop is otherwise idle, once
// the view has laid the new lines out: a scroll asked for at each line lands near the top when
// the lines come by thousands and the oldest are cut meanwhile.
gboolean ScrollPanesToTheirEnds(gpointer) {
    ScrollScheduled() = false;
    for (EditorWindow* window : EditorWindows()) {
        MacroPane& pane = window->pane;
        if (!pane.scroll_to_end) continue;
        pane.scroll_to_end = false;
        GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(pane.view));
        gtk_text_view_scroll_to_mark(GTK_TEXT_VIEW(pane.view),
                                     gtk_text_buffer_get_mark(buffer, END_MARK), 0.0, TRUE, 0.0,
                                     1.0);
    }
    return G_SOURCE_REMOVE;
}

void Append(MacroPane& pane, const std::string& heading, bool error, const std::string& text) {
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(pane.view));
    GtkTextIter end;
    gtk_text_buffer_get_end_iter(buffer, &end);
    if (heading != pane.last_heading) {
        const std::string line = heading + "\n";
        gtk_text_buffer_insert_with_tags_by_name(
            buffer, &end, line.data(), static_cast<gint>(line.size()), HEADING_TAG, nullptr);
        pane.last_heading = heading;
    }
    // A line that is not UTF-8 is shown with its bytes escaped; the text view takes UTF-8 only.
    // A said text that holds line ends shows as that many lines, each indented under the heading.
    gchar* shown = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    std::string line = "  ";
    for (const gchar* c = shown; *c != '\0'; ++c) {
        line += *c;
        if (*c == '\n') line += "  ";
    }
    line += "\n";
    g_free(shown);
    if (error)
        gtk_text_buffer_insert_with_tags_by_name(
            buffer, &end, line.data(), static_cast<gint>(line.size()), ERROR_TAG, nullptr);
    else
        gtk_text_buffer_insert(buffer, &end, line.data(), static_cast<gint>(line.size()));
    // The buffer's own count (its last line is the empty one after the last line end), so a
    // said text of several lines counts as all of them.
    const gint lines = gtk_text_buffer_get_line_count(buffer) - 1;
    if (lines > PANE_LINE_LIMIT) {
        GtkTextIter start, cut;
        gtk_text_buffer_get_start_iter(buffer, &start);
        gtk_text_buffer_get_iter_at_line(buffer, &cut, lines - PANE_LINE_LIMIT);
        gtk_text_buffer_delete(buffer, &start, &cut);
    }
    gtk_widget_show(pane.root);
    pane.scroll_to_end = true;
    if (!ScrollScheduled()) {
        ScrollScheduled() = true;
        g_idle_add_full(G_PRIORITY_LOW, ScrollPanesToTheirEnds, nullptr, nullptr);
    }
}

void ShowRunning(EditorWindow& window, ULONG running) {
    window.macros_running = running;
    const std::string text = running == 0 ? "" : std::to_string(running) + " running";
    gtk_label_set_text(GTK_LABEL(window.pane.running), text.c_str());
    gtk_widget_set_sensitive(window.pane.stop, running != 0);
    if (auto stop = window.items.find(COMMAND_STOP_MACROS); stop != window.items.end())
        gtk_widget_set_sensitive(stop->second, running != 0);
}

EditorWindow* FirstWindow() {
    const std::vector<EditorWindow*> windows = EditorWindows();
    return windows.empty() ? nullptr : windows.front();
}

void Deliver(const Event& event) {
    if (event.kind == EventKind::LINE && event.frame == NULLHANDLE) {
        if (EditorWindow* window = FirstWindow())
            Append(window->pane, event.heading, event.error, event.text);
        else
            WaitingProfileLines().push_back(event);
        return;
    }
    EditorWindow* window = FindEditorWindow(event.frame);
    if (window == nullptr) return;
    switch (event.kind) {
        case EventKind::LINE: Append(window->pane, event.heading, event.error, event.text); break;
        case EventKind::RUNS:
            ShowRunning(*window, event.running);
            MacroRunsChanged(*window);
            break;
        case EventKind::MENUS: SyncMenuBar(window->menu_bar); break;
    }
}

gboolean DeliverEvents(gpointer) {
    std::deque<Event> events;
    {
        std::lock_guard guard(Queue().lock);
        events.swap(Queue().events);
        Queue().waiting_lines.clear();
    }
    for (const Event& event : events) Deliver(event);
    return G_SOURCE_REMOVE;
}

void OnMacroOutput(HWND frame, const lumarex::MacroOutput& output) {
    Event event;
    event.frame = frame;
    event.heading = ShownMenuText(output.menuTitle) + " > " + ShownMenuText(output.itemText);
    event.error = output.kind == lumarex::MacroOutputKind::ERROR;
    event.text.assign(output.text, output.length);
    Post(std::move(event));
}

void OnMacroRuns(HWND frame, ULONG running) {
    Event event;
    event.kind = EventKind::RUNS;
    event.frame = frame;
    event.running = running;
    Post(std::move(event));
}

void OnMenuUpdated(HWND frame) {
    Event event;
    event.kind = EventKind::MENUS;
    event.frame = frame;
    Post(std::move(event));
}

void OnProfileOutput(const std::string& file, rexx::OutputKind kind, std::string_view line) {
    Event event;
    gchar* name = g_filename_display_name(file.c_str());
    event.heading = std::string("profile ") + name;
    g_free(name);
    event.error = kind == rexx::OutputKind::TRACE;
    event.text.assign(line);
    Post(std::move(event));
}

EditorWindow* WindowOf(GtkWidget* widget) {
    for (EditorWindow* window : EditorWindows())
        if (gtk_widget_is_ancestor(widget, window->window)) return window;
    return nullptr;
}

void OnStopClicked(GtkButton* button, gpointer) {
    if (EditorWindow* window = WindowOf(GTK_WIDGET(button))) StopWindowMacros(*window);
}

void OnClearClicked(GtkButton* button, gpointer) {
    EditorWindow* window = WindowOf(GTK_WIDGET(button));
    if (window == nullptr) return;
    gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(window->pane.view)), "", 0);
    window->pane.last_heading.clear();
}

void OnHideClicked(GtkButton* button, gpointer) {
    if (EditorWindow* window = WindowOf(GTK_WIDGET(button))) gtk_widget_hide(window->pane.root);
}

GtkWidget* Button(const char* label, const char* tooltip, GCallback clicked) {
    GtkWidget* button = gtk_button_new_with_mnemonic(label);
    gtk_widget_set_tooltip_text(button, tooltip);
    gtk_button_set_relief(GTK_BUTTON(button), GTK_RELIEF_NONE);
    g_signal_connect(button, "clicked", clicked, nullptr);
    return button;
}

}  // namespace

std::string ShownMenuText(std::string_view text) {
    std::string shown;
    for (char c : text)
        if (c != '~') shown += c;
    return shown;
}

GtkWidget* BuildMacroPane(EditorWindow& window) {
    MacroPane& pane = window.pane;
    pane.root = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_pack_start(GTK_BOX(pane.root), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE,
                       FALSE, 0);

    GtkWidget* header = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
    GtkWidget* title = gtk_label_new(nullptr);
    gtk_label_set_markup(GTK_LABEL(title), (std::string("<b>") + PANE_TITLE + "</b>").c_str());
    gtk_widget_set_margin_start(title, 6);
    gtk_box_pack_start(GTK_BOX(header), title, FALSE, FALSE, 0);
    pane.running = gtk_label_new("");
    gtk_box_pack_start(GTK_BOX(header), pane.running, FALSE, FALSE, 6);
    GtkWidget* hide = Button("_Hide", "Hide the macro output", G_CALLBACK(OnHideClicked));
    GtkWidget* clear = Button("C_lear", "Clear the macro output", G_CALLBACK(OnClearClicked));
    pane.stop =
        Button("_Stop", "Halt the macros running in this window", G_CALLBACK(OnStopClicked));
    gtk_widget_set_sensitive(pane.stop, FALSE);
    gtk_box_pack_end(GTK_BOX(header), hide, FALSE, FALSE, 0);
    gtk_box_pack_end(GTK_BOX(header), clear, FALSE, FALSE, 0);
    gtk_box_pack_end(GTK_BOX(header), pane.stop, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(pane.root), header, FALSE, FALSE, 0);

    GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_widget_set_size_request(scrolled, -1, PANE_HEIGHT);
    pane.view = gtk_text_view_new();
    gtk_text_view_set_editable(GTK_TEXT_VIEW(pane.view), FALSE);
    gtk_text_view_set_cursor_visible(GTK_TEXT_VIEW(pane.view), FALSE);
    gtk_text_view_set_monospace(GTK_TEXT_VIEW(pane.view), TRUE);
    gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(pane.view), GTK_WRAP_WORD_CHAR);
    atk_object_set_name(gtk_widget_get_accessible(pane.view), PANE_TITLE);
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(pane.view));
    gtk_text_buffer_create_tag(buffer, HEADING_TAG, "weight", PANGO_WEIGHT_BOLD, nullptr);
    gtk_text_buffer_create_tag(buffer, ERROR_TAG, "foreground", "#c01c28", nullptr);
    GtkTextIter end;
    gtk_text_buffer_get_end_iter(buffer, &end);
    gtk_text_buffer_create_mark(buffer, END_MARK, &end, FALSE);
    gtk_container_add(GTK_CONTAINER(scrolled), pane.view);
    gtk_box_pack_start(GTK_BOX(pane.root), scrolled, TRUE, TRUE, 0);

    gtk_widget_show_all(pane.root);
    gtk_widget_hide(pane.root);
    gtk_widget_set_no_show_all(pane.root, TRUE);  // the window's show_all leaves it hidden

    std::vector<Event> waiting;
    waiting.swap(WaitingProfileLines());
    for (const Event& event : waiting) Append(pane, event.heading, event.error, event.text);
    return pane.root;
}

void ListenToMacros(host::FrameSetup& setup) {
    setup.macro_output = OnMacroOutput;
    setup.macro_runs = OnMacroRuns;
    setup.menu_updated = OnMenuUpdated;
    host::SetProfileOutputListener(OnProfileOutput);
}

void StopWindowMacros(EditorWindow& window) {
    const ULONG asked = host::HaltFrameMacros(window.frame);
    SetStatus(window, asked == 0 ? std::string("No macro is running in this window")
                                 : "Halting " + std::to_string(asked) +
                                       (asked == 1 ? " macro" : " macros"));
}

void ShowMacroPane(EditorWindow& window) { gtk_widget_show(window.pane.root); }

}  // namespace editor
