"""Driving lumar as a person would, through the accessibility bus.

A Session starts its own X server (Xvfb, which picks a free display and tells it through
-displayfd) and lumar on it, in a scratch folder of its own; both are ended by their pids when
the session closes. The caller runs inside dbus-run-session, so the session bus, the
accessibility bus and the registry are the test's own and go with it.

Windows are found by title, menu items by their menu's title and their own, the text view by
its role; every wait is bounded.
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

    def __init__(self, lumar, lib_dir, scratch, arguments):
        self.scratch = scratch
        os.makedirs(os.path.join(scratch, "config"), exist_ok=True)
        self.xvfb = None
        self.window_manager = None
        self.lumar = None
        self._start_display()
        self._start_window_manager()
        environment = dict(os.environ, DISPLAY=self.display, LD_LIBRARY_PATH=lib_dir,
                           XDG_CONFIG_HOME=os.path.join(scratch, "config"), NO_AT_BRIDGE="0")
        self.stdout = open(os.path.join(scratch, "lumar.out"), "w")
        self.stderr = open(os.path.join(scratch, "lumar.err"), "w")
        self.lumar = subprocess.Popen([lumar] + arguments, cwd=scratch, env=environment,
                                      stdout=self.stdout, stderr=self.stderr)
        self.app = wait_for("lumar on the accessibility bus", self._find_application)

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

    def _start_window_manager(self):
        """openbox on the display, so that windows are placed, raised and focused as on a desktop."""
        self.window_manager = subprocess.Popen(["openbox"], env=dict(os.environ, DISPLAY=self.display),
                                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for("the window manager", lambda: self.window_manager.poll() is None and self._window_manager_running())

    def _window_manager_running(self):
        # openbox owns the screen's window manager selection once it manages the display.
        probe = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=dict(os.environ, DISPLAY=self.display),
                               capture_output=True, text=True)
        return "window id" in probe.stdout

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
        """The names of a menu's entries, separators as "-". The menu is opened to read it (the
        registry's submenus are built when first shown) and closed again."""
        menu, found = self._open_menu(window, title)
        names = ["-" if entry.getRole() == pyatspi.ROLE_SEPARATOR else entry.name for entry in found]
        self._close_menu(menu)
        return names

    def _find_menu(self, window, title):
        for menu in descendants(window, pyatspi.ROLE_MENU):
            if menu.name == title:
                return menu
        raise GuiFailure("no menu " + repr(title) + " in " + repr(window.name))

    def xdotool(self, *arguments):
        """Real input on the session's display."""
        subprocess.run(["xdotool"] + list(arguments), env=dict(os.environ, DISPLAY=self.display),
                       check=True, timeout=WAIT_SECONDS)

    def click(self, accessible):
        """A real click in the middle of what the accessible shows."""
        x, y, width, height = wait_for("a place on the screen for " + repr(accessible.name), lambda: (
            accessible.getState().contains(pyatspi.STATE_SHOWING) and
            accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)))
        self.xdotool("mousemove", str(x + width // 2), str(y + height // 2), "click", "1")

    def activate(self, window):
        """Raises and focuses the window, as a click on it would."""
        found = subprocess.run(["xdotool", "search", "--name", "^" + re.escape(window.name) + "$"],
                               env=dict(os.environ, DISPLAY=self.display), capture_output=True, text=True)
        ids = found.stdout.split()
        if not ids:
            raise GuiFailure("no X window " + repr(window.name))
        # Windows of the same title are told apart by where they are.
        x, y, _, _ = window.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)

        def distance(window_id):
            shown = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window_id], capture_output=True,
                                   text=True, env=dict(os.environ, DISPLAY=self.display)).stdout
            place = dict(line.split("=", 1) for line in shown.split() if "=" in line)
            return abs(int(place.get("X", 1 << 20)) - x) + abs(int(place.get("Y", 1 << 20)) - y)
        self.xdotool("windowactivate", "--sync", min(ids, key=distance))

    def _open_menu(self, window, title):
        """Opens the menu with a click on its title, and gives it and its entries."""
        menu = self._find_menu(window, title)
        self.activate(window)
        self.click(menu)
        wait_for("menu " + repr(title) + " to open", lambda: menu.childCount > 0 and
                 menu.getChildAtIndex(0).getState().contains(pyatspi.STATE_SHOWING))
        return menu, [menu.getChildAtIndex(index) for index in range(menu.childCount)]

    def _close_menu(self, menu):
        def closed():
            if menu.childCount == 0 or not menu.getChildAtIndex(0).getState().contains(pyatspi.STATE_SHOWING):
                return True
            self.xdotool("key", "Escape")
            return False
        wait_for("the menu to close", closed)

    def choose(self, window, title, item):
        """Opens the menu and clicks the item, as a person does."""
        menu, entries = self._open_menu(window, title)
        for entry in entries:
            if entry.name == item and entry.getRole() == pyatspi.ROLE_MENU_ITEM:
                self.click(entry)
                return
        self._close_menu(menu)
        raise GuiFailure("no item " + repr(item) + " in menu " + repr(title))

    def _view(self, window):
        views = descendants(window, pyatspi.ROLE_TEXT)
        if not views:
            raise GuiFailure("no text view in " + repr(window.name))
        return views[0]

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

    def wait_pane(self, window, predicate, what):
        return wait_for("macro output " + what, lambda: self.pane_showing(window) and
                        predicate(self.pane_text(window)) and self.pane_text(window))

    def button(self, window, name):
        for push in descendants(window, pyatspi.ROLE_PUSH_BUTTON):
            if push.name == name:
                return push
        raise GuiFailure("no button " + repr(name) + " in " + repr(window.name))

    def menu_item_enabled(self, window, title, item):
        """Whether the item can be chosen (not greyed out), read with its menu open."""
        menu, entries = self._open_menu(window, title)
        try:
            for entry in entries:
                if entry.name == item:
                    return entry.getState().contains(pyatspi.STATE_SENSITIVE)
            raise GuiFailure("no item " + repr(item) + " in menu " + repr(title))
        finally:
            self._close_menu(menu)

    def screenshot(self, name):
        """The whole screen, as a person sees it, into the scratch folder."""
        subprocess.run(["import", "-window", "root", self.path(name)], env=dict(os.environ, DISPLAY=self.display),
                       check=True, timeout=WAIT_SECONDS)

    def status(self, window):
        labels = [label for label in descendants(window, pyatspi.ROLE_LABEL)]
        if not labels:
            raise GuiFailure("no status line in " + repr(window.name))
        return labels[-1].name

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

    def press(self, dialog, button):
        for push in descendants(dialog, pyatspi.ROLE_PUSH_BUTTON):
            if push.name == button:
                push.queryAction().doAction(0)
                return
        raise GuiFailure("no button " + repr(button))

    def running(self):
        return self.lumar.poll() is None

    def wait_exit(self):
        try:
            return self.lumar.wait(timeout=WAIT_SECONDS)
        except subprocess.TimeoutExpired:
            raise GuiFailure("lumar did not end")

    def errors(self):
        self.stderr.flush()
        with open(self.path("lumar.err")) as errors:
            return errors.read()
