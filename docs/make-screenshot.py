# SPDX-License-Identifier: MIT
"""Makes docs/lumar-screenshot.png: lumar with the example profile open on itself (so its REXX
is highlighted), the CRC of the file in its status line and its Tools menu open, on an X
server of its own with a window manager.

    /usr/bin/python3 docs/make-screenshot.py [BUILD]     (BUILD defaults to ./build)

Runs itself inside dbus-run-session (as the GUI tests do, with their driver) and needs the
same packages: Xvfb, openbox, xdotool, dbus, at-spi2-core, python3-pyatspi, and ImageMagick's
import, and xwininfo. The file is opened by a name without folders, from a scratch folder, so no path of
the machine shows.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "tests", "gui"))

from lumar_driver import Session  # noqa: E402

INSIDE_SESSION = "LUMAR_SCREENSHOT_INSIDE_SESSION"


def take(build):
    scratch = tempfile.mkdtemp(prefix="lumar-shot-")
    shutil.copy(os.path.join(ROOT, "examples", "lumar-profile.rexx"), scratch)
    session = Session(os.path.join(build, "bin", "lumar"), os.path.join(build, "lib"), scratch,
                      ["--profile", "lumar-profile.rexx", "lumar-profile.rexx"])
    try:
        title = "lumar-profile.rexx - lumar"
        window = session.window(title)
        session.focus(title)
        session.keys("ctrl+Home")
        session.choose(window, "Tools", "CRC-32 of the file (BRIMA)")
        session.wait_status(window, lambda s: s.startswith("CRC-32"), "with the CRC")
        session.focus(title)
        session.keys("F10", "Right", "Right", "Right")  # File, Edit, View, then Tools
        time.sleep(1)  # the menu is drawn
        target = os.path.join(HERE, "lumar-screenshot.png")
        wid = session.x_window(title)
        subprocess.run(["import", "-display", session.display, "-window", "root", "-crop",
                        frame_area(session, wid), "+repage", target], check=True)
        print("wrote", target)
    finally:
        session.close()
        shutil.rmtree(scratch, ignore_errors=True)


def frame_area(session, wid):
    """The window with the window manager's frame around it (its parent), as a crop geometry."""
    tree = subprocess.run(["xwininfo", "-display", session.display, "-children", "-id", wid],
                          capture_output=True, text=True, check=True).stdout
    parent = tree.split("Parent window id: ")[1].split()[0]
    info = subprocess.run(["xwininfo", "-display", session.display, "-id", parent],
                          capture_output=True, text=True, check=True).stdout
    values = {}
    for line in info.splitlines():
        key, _, value = line.strip().partition(":")
        values[key] = value.strip()
    return "%sx%s+%s+%s" % (values["Width"], values["Height"], values["Absolute upper-left X"],
                            values["Absolute upper-left Y"])


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build"))
    if os.environ.get(INSIDE_SESSION) == "1":
        take(build)
        return 0
    runtime = tempfile.mkdtemp(prefix="lumar-shot-run-")
    environment = dict(os.environ, XDG_RUNTIME_DIR=runtime, **{INSIDE_SESSION: "1"})
    return subprocess.run(["dbus-run-session", "--", sys.executable, os.path.abspath(__file__), build],
                          env=environment).returncode


if __name__ == "__main__":
    sys.exit(main())
