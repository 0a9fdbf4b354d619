# SPDX-License-Identifier: MIT
"""How long lumar takes to show a window when a profile has registered many menu items.

    /usr/bin/python3 bench/lumar_window_open.py [--lumar build/bin/lumar] [--lib build/lib]
                                                [--items 0,10000] [--rounds 5]

For each number of items, a profile registers them (all under one title, and spread over 100
titles), and lumar is started on an X server of its own (Xvfb with openbox), once with the
accessibility bus off (NO_AT_BRIDGE=1) and once on (inside dbus-run-session, with the
registry running, as when a screen reader listens). Two times are taken:

  first window  from starting lumar until its window is on the screen (the profile's run
                included, which is about the same for any editor);
  File > New    from pressing Ctrl+N in a window until the new window is on the screen.

A window counts as on the screen when xdotool finds it mapped with its title. Each figure is
the median of --rounds runs (Ctrl+N: of that many new windows in each run). Speed is measured
here, never asserted by a test.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

POLL = 0.005
TIMEOUT = 120


def profile_text(items, titles):
    lines = ["call RxFuncAdd 'LUMARExLoadFuncs', 'LUMAREX', 'LUMARExLoadFuncs'", "call LUMARExLoadFuncs",
             "do i = 1 to %d" % items,
             "  call LUMARExAddMenuItem 'Many' || (i // %d), 'Item' i, '/* */'" % titles,
             "end", "exit 0"]
    return "\n".join(lines) + "\n"


def wait_until(probe, what):
    deadline = time.monotonic() + TIMEOUT
    while time.monotonic() < deadline:
        if probe():
            return
        time.sleep(POLL)
    raise RuntimeError("timed out waiting for " + what)


class Display:
    def __init__(self):
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
                                      "-nolisten", "tcp"], pass_fds=[write_end],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read_end, 16)
            if not chunk:
                raise RuntimeError("Xvfb did not start")
            number += chunk
        os.close(read_end)
        self.name = ":" + number.decode().strip()
        self.env = dict(os.environ, DISPLAY=self.name)
        ready = tempfile.mktemp(prefix="lumar-bench-wm-")
        self.wm = subprocess.Popen(["openbox", "--sm-disable", "--startup", "touch " + ready], env=self.env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_until(lambda: os.path.exists(ready), "openbox")
        os.remove(ready)

    def windows(self, pid):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid), "--name", "lumar"],
                               env=self.env, capture_output=True, text=True)
        return found.stdout.split()

    def close(self):
        for process in (self.wm, self.xvfb):
            process.terminate()
            process.wait()


def one_run(options, display, profile, accessibility, rounds):
    env = dict(display.env, LD_LIBRARY_PATH=options.lib, NO_AT_BRIDGE="0" if accessibility else "1",
               XDG_CONFIG_HOME=tempfile.mkdtemp(prefix="lumar-bench-config-"))
    start = time.monotonic()
    lumar = subprocess.Popen([options.lumar, "--profile", profile], env=env, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    try:
        wait_until(lambda: len(display.windows(lumar.pid)) >= 1, "the first window")
        first = time.monotonic() - start
        new = []
        for count in range(2, rounds + 2):
            subprocess.run(["xdotool", "key", "--clearmodifiers", "ctrl+n"], env=display.env, check=True)
            pressed = time.monotonic()
            wait_until(lambda: len(display.windows(lumar.pid)) >= count, "window %d" % count)
            new.append(time.monotonic() - pressed)
            time.sleep(0.2)  # let the new window take the focus before the next Ctrl+N
        return first, new
    finally:
        lumar.kill()
        lumar.wait()
        shutil.rmtree(env["XDG_CONFIG_HOME"], ignore_errors=True)


def measure(options, accessibility):
    if accessibility:
        import pyatspi  # starts the registry, as a listening screen reader would have it
        pyatspi.Registry.getDesktop(0)
    scratch = tempfile.mkdtemp(prefix="lumar-bench-")
    display = Display()
    rows = []
    try:
        for items in options.items:
            for titles in (1, 100):
                if items == 0 and titles == 100:
                    continue
                profile = os.path.join(scratch, "profile-%d-%d.rexx" % (items, titles))
                with open(profile, "w") as out:
                    out.write(profile_text(items, titles))
                firsts, news = [], []
                for _ in range(options.rounds):
                    first, new = one_run(options, display, profile, accessibility, options.rounds)
                    firsts.append(first)
                    news.extend(new)
                rows.append((items, titles, statistics.median(firsts), statistics.median(news)))
    finally:
        display.close()
        shutil.rmtree(scratch, ignore_errors=True)
    print("accessibility bus %s:" % ("on" if accessibility else "off"))
    print("  %8s %7s %15s %13s" % ("items", "titles", "first window s", "File > New s"))
    for items, titles, first, new in rows:
        print("  %8d %7d %15.3f %13.3f" % (items, titles if items else 0, first, new))
    sys.stdout.flush()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--lumar", default="build/bin/lumar")
    parser.add_argument("--lib", default="build/lib")
    parser.add_argument("--items", default="0,10000")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--accessibility", choices=["off", "on"])
    options = parser.parse_args()
    options.lumar = os.path.abspath(options.lumar)
    options.lib = os.path.abspath(options.lib)
    options.items = [int(n) for n in options.items.split(",")]
    if options.accessibility is None:
        measure(options, False)
        runtime = tempfile.mkdtemp(prefix="lumar-bench-run-")
        try:
            env = dict(os.environ, XDG_RUNTIME_DIR=runtime)
            subprocess.run(["dbus-run-session", "--", sys.executable, os.path.abspath(__file__)] + sys.argv[1:] +
                           ["--accessibility", "on"], env=env, check=True, stderr=subprocess.DEVNULL)
        finally:
            shutil.rmtree(runtime, ignore_errors=True)
    else:
        measure(options, options.accessibility == "on")


if __name__ == "__main__":
    main()
