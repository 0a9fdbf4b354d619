// SPDX-License-Identifier: MIT
// A window's macro output pane: what the macros chosen in the window write (their say lines,
// the interpreter's error and trace lines, LUMAREX's reports), and what the profiles write at
// start, each run's lines under a heading that names the menu item ("Tools > Word count") or
// the profile file. It stays hidden until something is written, and can be hidden again.
// Its Stop button, like Macros > Stop, halts the window's running macros; both are greyed out
// while none runs.
//
// Lines reach it from the macros' threads through the host's frame listeners, which queue them
// and return at once (a macro never waits for the window); the queue is emptied on the GTK
// main thread. The pane keeps its last PANE_LINE_LIMIT lines, so a macro that writes for ever
// costs a bounded amount of memory; the standard streams still get every line.
#pragma once

#include <gtk/gtk.h>

#include <string>
#include <string_view>

#include "host/editor_windows.h"
#include "lumarex/host_contract.h"
#include "platform/pm.h"
#include "rexx/program_runs.h"

namespace editor {

struct EditorWindow;

inline constexpr int PANE_LINE_LIMIT = 5000;

struct MacroPane {
    GtkWidget* root = nullptr;     // packed into the window below the text
    GtkWidget* view = nullptr;     // read-only text view
    GtkWidget* stop = nullptr;     // the Stop button
    GtkWidget* running = nullptr;  // "2 running" label
    std::string last_heading;      // heading of the lines written last
    bool scroll_to_end = false;    // lines came since the view was last scrolled to its end
};

// Makes the pane of a new window (hidden), and gives it the profile lines waiting for a window.
GtkWidget* BuildMacroPane(EditorWindow& window);

// Puts the listeners that feed every window's pane (and keep its menus up to date) into the
// frame setup, and listens to the profiles' output.
void ListenToMacros(host::FrameSetup& setup);

// Macros > Stop and the pane's button: halts the window's running macros, says so in the
// status line.
void StopWindowMacros(EditorWindow& window);
// Macros > Output: shows the pane.
void ShowMacroPane(EditorWindow& window);

// The text a menu shows for a registered title or item text: "~" marks are dropped.
std::string ShownMenuText(std::string_view text);

}  // namespace editor
