# SPDX-License-Identifier: MIT
"""Driving lumar as a person would: real key events and the accessibility bus.

A Session starts its own X server (Xvfb, which picks a free display and tells it through
-displayfd), a window manager on it (openbox, so focus, activation and shortcuts are real)
and lumar, in a scratch folder of its own; all three are ended by their pids when the session
closes. Keys go through xdotool to the window that has the focus, as a keyboard's would. The
caller runs inside dbus-run-session, so the session bus, the accessibility bus and the
registry are the test's own and go with it.

Windows are found by title, menu items by their menu's title and their own, the text view by
its role; every wait is bounded. A submenu of registered items is built when first shown, so
the driver opens it once with a real click before it reads it. Standard error is checked for criticals and warnings of GTK
and GLib: none may appear, except the two that GTK 3 itself prints when a menu item is
activated through AT-SPI while its menu is closed (and only in a session that did so).
"""
import os
import re
import signal
import subprocess
import time

import pyatspi

WAIT_SECONDS = 30  # for anything the editor is asked to do; a loaded machine may be slow
POLL_SECONDS = 0.05


class GuiFailure(Exception):
    pass


def wait_for(what, probe, seconds=WAIT_SECONDS):
    """Polls probe() until it gives something true, and returns that."""
    deadline = time.monotonic() + seconds
    while True:
        try:
            found = probe()
        except Exception:  # a widget that went away while it was looked at
            found = None
        if found:
            return found
        if time.monotonic() > deadline:
            raise GuiFailure("timed out waiting for " + what)
        time.sleep(POLL_SECONDS)


def descendants(node, role=None):
    """Every node below `node` (of `role`, when given), depth first."""
    found = []
    stack = [node.getChildAtIndex(index) for index in range(node.childCount - 1, -1, -1)]
    while stack:
        current = stack.pop()
        if current is None:
            continue
        if role is None or current.getRole() == role:
            found.append(current)
        stack.extend(current.getChildAtIndex(index) for index in range(current.childCount - 1, -1, -1))
    return found


class Session:
    """lumar started with `arguments` in `scratch`, a folder the caller has made."""

    def __init__(self, lumar, lib_dir, scratch, arguments, wrapper=()):
        """`arguments` may hold bytes (names that are not UTF-8); `wrapper` runs before lumar."""
        self.scratch = scratch
        os.makedirs(os.path.join(scratch, "config"), exist_ok=True)
        self.xvfb = None
        self.window_manager = None
        self.lumar = None
        self.menus_through_atspi = False
        self._start_display()
        self.environment = dict(os.environ, DISPLAY=self.display, LD_LIBRARY_PATH=lib_dir,
                                XDG_CONFIG_HOME=os.path.join(scratch, "config"),
                                XDG_STATE_HOME=os.path.join(scratch, "state"),
                                XDG_DATA_HOME=os.path.join(scratch, "data"), NO_AT_BRIDGE="0")
        self._start_window_manager()
        index = len([name for name in os.listdir(scratch) if name.startswith("lumar.err")])
        self.error_path = os.path.join(scratch, "lumar.err" + (".%d" % index if index else ""))
        self.stdout = open(os.path.join(scratch, "lumar.out"), "a")
        self.stderr = open(self.error_path, "w")
        self.lumar = subprocess.Popen(list(wrapper) + [lumar] + arguments, cwd=scratch, env=self.environment,
                                      stdout=self.stdout, stderr=self.stderr)
        self.app = wait_for("lumar on the accessibility bus", self._find_application)

    def _start_window_manager(self):
        ready = os.path.join(self.scratch, "window-manager-ready")
        if os.path.exists(ready):
            os.remove(ready)
        self.window_manager = subprocess.Popen(
            ["openbox", "--sm-disable", "--startup", "touch " + ready],
            env=self.environment, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for("the window manager", lambda: os.path.exists(ready))

    def _start_display(self):
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + WAIT_SECONDS
        while not number.endswith(b"\n"):
            if time.monotonic() > deadline or self.xvfb.poll() is not None:
                raise GuiFailure("Xvfb did not start")
            chunk = os.read(read_end, 16)
            if not chunk:
                raise GuiFailure("Xvfb did not name its display")
            number += chunk
        os.close(read_end)
        self.display = ":" + number.decode().strip()

    def _find_application(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            app = desktop.getChildAtIndex(index)
            if app is not None and app.get_process_id() == self.lumar.pid:
                return app
        return None

    def close(self):
        for process in (self.lumar, self.window_manager, self.xvfb):
            if process is not None and process.poll() is None:
                process.send_signal(signal.SIGKILL if process is self.lumar else signal.SIGTERM)
                try:
                    process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        if self.lumar is not None:
            self.stdout.close()
            self.stderr.close()

    # --- what a person sees ---

    def path(self, name):
        return os.path.join(self.scratch, name)

    def window_titles(self):
        return [child.name for child in self.app if child is not None and child.getRole() == pyatspi.ROLE_FRAME]

    def window(self, title):
        def probe():
            for child in self.app:
                if child is not None and child.getRole() == pyatspi.ROLE_FRAME and child.name == title:
                    return child
            return None
        return wait_for("window " + repr(title), probe)

    def wait_gone(self, title):
        wait_for("window " + repr(title) + " to close", lambda: title not in self.window_titles())

    def menu(self, window, title):
        """The names of a menu's entries, separators as "-"."""
        found = self._menu(window, title)
        return ["-" if entry.getRole() == pyatspi.ROLE_SEPARATOR else entry.name for entry in found]

    def _menu(self, window, title):
        for menu in descendants(window, pyatspi.ROLE_MENU):
            if menu.name == title:
                if menu.childCount == 0:
                    self._build_by_opening(window, menu)
                return [menu.getChildAtIndex(index) for index in range(menu.childCount)]
        raise GuiFailure("no menu " + repr(title) + " in " + repr(window.name))

    def _build_by_opening(self, window, menu):
        """A submenu of registered items is built when it is first shown: opens it with a real
        click on its title, as a person would, and closes it again with Escape."""
        self.bring_to_front(window)
        self.click(menu)
        wait_for("menu " + repr(menu.name) + " to open", lambda: menu.childCount > 0 and
                 menu.getChildAtIndex(0).getState().contains(pyatspi.STATE_SHOWING))

        def closed():
            if not menu.getChildAtIndex(0).getState().contains(pyatspi.STATE_SHOWING):
                return True
            self.xdotool("key", "Escape")
            return False
        wait_for("menu " + repr(menu.name) + " to close", closed)

    def bring_to_front(self, window):
        """Activates the window (told apart from others of its title by where it is)."""
        x, y, _, _ = window.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        found = self.xdotool("search", "--all", "--onlyvisible", "--pid", str(self.lumar.pid), "--name", ".")
        same = [wid for wid in found.split() if self.xdotool("getwindowname", wid).rstrip("\n") == window.name]
        if not same:
            raise GuiFailure("no X window titled " + repr(window.name))
        wid = min(same, key=lambda w: abs(self.geometry(w)[0] - x) + abs(self.geometry(w)[1] - y))
        self.xdotool("windowactivate", "--sync", wid)
        wait_for("the focus on " + repr(window.name), lambda: self.xdotool("getactivewindow").strip() == wid)

    def click(self, accessible):
        """A real click in the middle of what the accessible shows."""
        x, y, width, height = wait_for("a place on the screen for " + repr(accessible.name), lambda: (
            accessible.getState().contains(pyatspi.STATE_SHOWING) and
            accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)))
        # Not --sync: it waits for a move that never comes when the pointer is there already.
        self.xdotool("mousemove", str(x + width // 2), str(y + height // 2), "click", "1")

    def item(self, window, title, item):
        for entry in self._menu(window, title):
            if entry.name == item and entry.getRole() in (pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_CHECK_MENU_ITEM,
                                                          pyatspi.ROLE_MENU):
                return entry
        raise GuiFailure("no item " + repr(item) + " in menu " + repr(title))

    def choose(self, window, title, item):
        self.activate(self.item(window, title, item))

    def activate(self, entry):
        """Activates a menu entry through AT-SPI, its menu closed (GTK then prints its two criticals)."""
        self.menus_through_atspi = True
        entry.queryAction().doAction(0)

    def enabled(self, window, title, item):
        return self.item(window, title, item).getState().contains(pyatspi.STATE_SENSITIVE)

    def _view(self, window):
        views = [view for view in descendants(window, pyatspi.ROLE_TEXT)
                 if view.getState().contains(pyatspi.STATE_MULTI_LINE)]
        if not views:
            raise GuiFailure("no text view in " + repr(window.name))
        return views[0]

    def caret(self, window):
        return self._view(window).queryText().caretOffset

    # --- real input, through the X server ---

    def xdotool(self, *arguments):
        result = subprocess.run(["xdotool"] + list(arguments), env=self.environment, capture_output=True,
                                timeout=WAIT_SECONDS)
        if result.returncode != 0:
            raise GuiFailure("xdotool %s: %s" % (" ".join(arguments), result.stderr.decode(errors="replace")))
        return result.stdout.decode(errors="replace")

    def x_window(self, title):
        def probe():
            found = self.xdotool("search", "--all", "--onlyvisible", "--pid", str(self.lumar.pid), "--name", ".")
            for wid in found.split():
                if self.xdotool("getwindowname", wid).rstrip("\n") == title:
                    return wid
            return None
        return wait_for("an X window titled " + repr(title), probe)

    def focus(self, title):
        """Brings the window titled `title` to the front with the keyboard focus, as a click would."""
        wid = self.x_window(title)
        self.xdotool("windowactivate", "--sync", wid)
        wait_for("the focus on " + repr(title), lambda: self.xdotool("getactivewindow").strip() == wid)

    def keys(self, *keys):
        """Presses keys (xdotool names: "ctrl+s", "Return") in the window that has the focus."""
        self.xdotool("key", "--clearmodifiers", "--delay", "40", *keys)

    def type_keys(self, text):
        """Types text key by key in the window that has the focus."""
        self.xdotool("type", "--clearmodifiers", "--delay", "30", text)

    def geometry(self, wid):
        """The window's (x, y, width, height) on the screen."""
        shell = self.xdotool("getwindowgeometry", "--shell", wid)
        values = dict(line.split("=", 1) for line in shell.split())
        return tuple(int(values[key]) for key in ("X", "Y", "WIDTH", "HEIGHT"))

    def drag(self, start, end, steps=12):
        """Drags with the first mouse button from one point of the screen to another."""
        self.xdotool("mousemove", "--sync", str(start[0]), str(start[1]))
        self.xdotool("mousedown", "1")
        for step in range(1, steps + 1):
            x = start[0] + (end[0] - start[0]) * step // steps
            y = start[1] + (end[1] - start[1]) * step // steps
            self.xdotool("mousemove", "--sync", str(x), str(y))
            time.sleep(0.05)
        time.sleep(0.3)
        self.xdotool("mouseup", "1")

    def screenshot(self, path):
        subprocess.run(["import", "-window", "root", path], env=self.environment, check=True, timeout=WAIT_SECONDS)

    def text(self, window):
        return self._view(window).queryText().getText(0, -1)

    def wait_text(self, window, expected):
        wait_for("the text " + repr(expected), lambda: self.text(window) == expected)

    def select(self, window, start, end):
        text = self._view(window).queryText()
        if text.getNSelections() > 0:
            text.setSelection(0, start, end)
        else:
            text.addSelection(start, end)

    def type_text(self, window, offset, text):
        # The length is in bytes of UTF-8, as the toolkit counts it.
        self._view(window).queryEditableText().insertText(offset, text, len(text.encode()))

    def _pane(self, window):
        for text in descendants(window, pyatspi.ROLE_TEXT):
            if text.name == "Macro output":
                return text
        raise GuiFailure("no macro output pane in " + repr(window.name))

    def pane_showing(self, window):
        return self._pane(window).getState().contains(pyatspi.STATE_SHOWING)

    def pane_text(self, window):
        return self._pane(window).queryText().getText(0, -1)

    def pane_shown_lines(self, window):
        """The lines of the pane's text that its view shows now, the ones cut by its edges included."""
        pane = self._pane(window)
        box = pane.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        text = pane.queryText()
        first = text.getOffsetAtPoint(box.x + 2, box.y + 2, pyatspi.DESKTOP_COORDS)
        last = text.getOffsetAtPoint(box.x + 2, box.y + box.height - 2, pyatspi.DESKTOP_COORDS)
        whole = text.getText(0, -1)
        start = whole.rfind("\n", 0, first) + 1
        end = whole.find("\n", last)
        return whole[start:end if end >= 0 else len(whole)].split("\n")

    def wait_pane(self, window, predicate, what):
        return wait_for("macro output " + what, lambda: self.pane_showing(window) and
                        predicate(self.pane_text(window)) and self.pane_text(window))

    def button(self, window, name):
        for push in descendants(window, pyatspi.ROLE_PUSH_BUTTON):
            if push.name == name:
                return push
        raise GuiFailure("no button " + repr(name) + " in " + repr(window.name))

    def _status_part(self, window, part):
        for label in descendants(window, pyatspi.ROLE_LABEL):
            if label.description == part:
                return label.name
        raise GuiFailure("no %s in the status line of %r" % (part, window.name))

    def status(self, window):
        return self._status_part(window, "status message")

    def position(self, window):
        return self._status_part(window, "cursor position")

    def encoding(self, window):
        return self._status_part(window, "encoding")

    def status_height(self, window):
        for label in descendants(window, pyatspi.ROLE_LABEL):
            if label.description == "status message":
                return label.queryComponent().getExtents(pyatspi.DESKTOP_COORDS).height
        raise GuiFailure("no status line")

    def info_bar(self, window):
        """The text of the window's info bar when it shows, else None."""
        for bar in descendants(window, pyatspi.ROLE_INFO_BAR):
            if bar.getState().contains(pyatspi.STATE_SHOWING):
                return " ".join(label.name for label in descendants(bar, pyatspi.ROLE_LABEL))
        return None

    def wait_status(self, window, predicate, what):
        return wait_for("status line " + what, lambda: predicate(self.status(window)) and self.status(window))

    def dialog(self, title_part):
        def probe():
            for child in self.app:
                if child is not None and child.getRole() in (pyatspi.ROLE_DIALOG, pyatspi.ROLE_ALERT):
                    for label in descendants(child, pyatspi.ROLE_LABEL):
                        if title_part in label.name:
                            return child
            return None
        return wait_for("a dialog saying " + repr(title_part), probe)

    def dialog_text(self, dialog):
        return "\n".join(label.name for label in descendants(dialog, pyatspi.ROLE_LABEL))

    def press(self, node, button):
        for push in descendants(node, pyatspi.ROLE_PUSH_BUTTON):
            if push.name == button:
                push.queryAction().doAction(0)
                return
        raise GuiFailure("no button " + repr(button))

    def running(self):
        return self.lumar.poll() is None

    def wait_exit(self, seconds=WAIT_SECONDS):
        try:
            return self.lumar.wait(timeout=seconds)
        except subprocess.TimeoutExpired:
            raise GuiFailure("lumar did not end within %d s" % seconds)

    def errors(self):
        self.stderr.flush()
        with open(self.error_path, errors="replace") as errors:
            return errors.read()

    def toolkit_complaints(self):
        """The criticals and warnings of GTK and GLib on standard error, but for GTK's own two."""
        complaints = [line for line in self.errors().splitlines() if TOOLKIT_COMPLAINT.search(line)]
        if self.menus_through_atspi:
            complaints = [line for line in complaints if not any(known.search(line) for known in ATSPI_MENU_CRITICALS)]
        return complaints


# "(lumar:123): Gtk-CRITICAL **: ..." and the like.
TOOLKIT_COMPLAINT = re.compile(r"^\(.*\): [A-Za-z-]+-(CRITICAL|WARNING) \*\*")
# What GTK 3 prints when a menu item of a closed menu is activated through AT-SPI: the
# window-type check, and the GtkToplevelAccessible cast with the assertion that follows it.
ATSPI_MENU_CRITICALS = [
    re.compile(r"Gdk-CRITICAL \*\*: [0-9:.]+: gdk_window_get_window_type: assertion 'GDK_IS_WINDOW \(window\)' failed$"),
    re.compile(r"GLib-GObject-WARNING \*\*: [0-9:.]+: invalid cast from 'GtkToplevelAccessible' to 'GtkAccessible'$"),
    re.compile(r"Gtk-CRITICAL \*\*: [0-9:.]+: gtk_accessible_get_widget: assertion 'GTK_IS_ACCESSIBLE \(accessible\)' failed$"),
]
