"""Makes docs/lumar-screenshot.png: lumar with the example profile on README.md, the CRC of
the file in its status line and its Tools menu open, on an X server of its own.

    /usr/bin/python3 docs/make-screenshot.py [BUILD]     (BUILD defaults to ./build)

Runs itself inside dbus-run-session (as the GUI tests do, with their driver) and needs the
same packages: Xvfb, dbus, at-spi2-core, python3-pyatspi, and ImageMagick's import.
"""
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "tests", "gui"))

from lumar_driver import Session, descendants  # noqa: E402

import pyatspi  # noqa: E402

WINDOW_AREA = "760x520+0+0"  # the editor's default size, at the screen's corner
INSIDE_SESSION = "LUMAR_SCREENSHOT_INSIDE_SESSION"


def take(build):
    scratch = tempfile.mkdtemp(prefix="lumar-shot-")
    readme = os.path.join(ROOT, "README.md")
    session = Session(os.path.join(build, "bin", "lumar"), os.path.join(build, "lib"), scratch,
                      ["--profile", os.path.join(ROOT, "examples", "lumar-profile.rexx"), readme])
    try:
        window = session.window("README.md - lumar")
        session.choose(window, "Tools", "CRC-32 of the file (BRIMA)")
        session.wait_status(window, lambda s: s.startswith("CRC-32"), "with the CRC")
        for menu in descendants(window, pyatspi.ROLE_MENU):
            if menu.name == "Tools":
                menu.queryAction().doAction(0)
        time.sleep(1)  # the menu is drawn
        target = os.path.join(HERE, "lumar-screenshot.png")
        subprocess.run(["import", "-display", session.display, "-window", "root", "-crop", WINDOW_AREA,
                        "+repage", target], check=True)
        print("wrote", target)
    finally:
        session.close()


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
