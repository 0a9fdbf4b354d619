"""The editor's end-to-end scenarios, one per run:

    /usr/bin/python3 gui_scenarios.py SCENARIO --lumar BIN --lib DIR --examples DIR --scratch DIR

Run with the system's Python (which has pyatspi). The script runs itself again inside
dbus-run-session, with a runtime folder of its own: the accessibility bus puts its socket
there, so scenarios running at the same time each have their own buses. Each scenario starts
lumar in a scratch folder of its own, acts on it through its menus and text view, checks the
window and the files on disk, and ends with exit status 0 when every check held. The editor
and the X server are ended by their pids whatever happens.
"""
import argparse
import binascii
import os
import shutil
import subprocess
import sys
import tempfile
import time
import zlib

import pyatspi

from lumar_driver import GuiFailure, Session, wait_for

# Macros for the scenarios, each a one-line REXX program in the item (LUMAREX runs text that
# starts with "/*" from storage), written into a profile of the scenario's own.
TEST_ITEMS = [
    ("Insert stamp", "/* */ parse arg w; call LumarInsertText w, '[stamp]'"),
    ("Reverse the text", "/* */ parse arg w; call LumarSetText w, reverse(LumarQueryText(w))"),
    ("Broken", "/* */ parse arg w; say 'never' +"),
    ("Says two lines", "/* */ say 'first'; say 'second'"),
    ("Loop for ever", "/* */ do forever; nop; end"),
    ("Add an item", "/* */ call LUMARExAddMenuItem 'Later', 'Added later',"
     " \"/* */ parse arg w; call LumarInsertText w, '[late]'\""),
    ("Set Latin-1 text",
     "/* */ parse arg w; signal on syntax; call LumarSetText w, 'caf' || 'e9'x; exit;"
     " syntax: call LumarSetStatus w, 'refused with error' rc"),
    # Says it started, then keeps asking for its window's text until that is an incorrect
    # call (the window closed), and writes what it got.
    ("Wait for close",
     "/* */ parse arg w; call lineout 'started', w; call lineout 'started'; signal on syntax;"
     " call time 'R'; do while time('E') < 60; t = LumarQueryText(w); end;"
     " call lineout 'ended', 'window stayed'; exit;"
     " syntax: call lineout 'ended', 'error' rc; call lineout 'ended'"),
]


def write_test_profile(scratch):
    lines = ["call RxFuncAdd 'LUMARExLoadFuncs', 'LUMAREX', 'LUMARExLoadFuncs'",
             "call LUMARExLoadFuncs"]
    for text, macro in TEST_ITEMS:
        quoted = macro.replace("'", "''")
        lines.append("if LUMARExAddMenuItem('Tests', '%s', '%s') \\== '1' then exit 1" % (text, quoted))
    lines.append("exit 0")
    path = os.path.join(scratch, "tests.rexx")
    with open(path, "w") as profile:
        profile.write("\n".join(lines) + "\n")
    return path


def write_file(path, text):
    with open(path, "w", encoding="utf-8") as out:
        out.write(text)


def read_file(path):
    with open(path, "rb") as source:
        return source.read()


def check(condition, what):
    if not condition:
        raise GuiFailure("check failed: " + what)


EXAMPLE_TOOLS = ["Compress the file (BRIMA)", "Uuencode the file (TALVENOR)", "CRC-32 of the file (BRIMA)",
                 "-", "Upper-case the selection"]


def scenario_profile_items_in_every_window(run):
    """The example profile's Tools menu is in the first window and in one made by File > New."""
    write_file(run.path("notes.txt"), "")
    session = run.start(["--profile", run.example_profile, "notes.txt"])
    first = session.window("notes.txt - lumar")
    check(session.menu(first, "Tools") == EXAMPLE_TOOLS, "Tools in the first window: %r" % session.menu(first, "Tools"))
    session.choose(first, "File", "New")
    second = session.window("Untitled - lumar")
    check(session.menu(second, "Tools") == EXAMPLE_TOOLS, "Tools in the new window")
    bar = [menu.name for menu in second.getChildAtIndex(0).getChildAtIndex(0)]
    check(bar == ["File", "Edit", "Macros", "Tools", "Help"], "menu bar order %r" % bar)


def scenario_example_tools_on_a_file(run):
    """The example's Tools compress, uuencode, give the CRC of, and edit the window's file."""
    content = "Lumar's example profile\nat work on a file of its own.\n" * 20
    write_file(run.path("notes.txt"), content)
    session = run.start(["--profile", run.example_profile, "notes.txt"])
    window = session.window("notes.txt - lumar")
    session.wait_text(window, content)

    session.choose(window, "Tools", "CRC-32 of the file (BRIMA)")
    expected = "CRC-32 of notes.txt: %08X" % zlib.crc32(content.encode())
    session.wait_status(window, lambda s: s == expected, repr(expected))

    session.choose(window, "Tools", "Compress the file (BRIMA)")
    session.wait_status(window, lambda s: s.startswith("BRIMA: wrote notes.txt.cmp"), "after compressing")
    compressed = read_file(session.path("notes.txt.cmp"))
    check(0 < len(compressed) < len(content), "compressed size %d" % len(compressed))
    brima = os.path.join(os.path.dirname(run.options.lumar), "brima")
    subprocess.run([brima, "-d", "-o", session.path("restored.txt"), session.path("notes.txt.cmp")], check=True)
    check(read_file(session.path("restored.txt")) == content.encode(), "the compressed file restores")

    session.choose(window, "Tools", "Uuencode the file (TALVENOR)")
    encoded = session.window("notes.txt.uue - lumar")
    lines = session.text(encoded).split("\n")
    check(lines[0].startswith("begin ") and lines[0].endswith(" notes.txt"), "begin line %r" % lines[0])
    decoded = b"".join(binascii.a2b_uu(line) for line in lines[1:] if line and line != "end")
    check(decoded == content.encode(), "uudecoded window text")

    session.select(window, 0, 5)
    session.choose(window, "Tools", "Upper-case the selection")
    session.wait_text(window, "LUMAR" + content[5:])
    session.window("*notes.txt - lumar")


def scenario_macros_insert_and_replace(run):
    """A macro inserts at the cursor over the selection; another reads the text and replaces it."""
    write_file(run.path("notes.txt"), "abc def")
    session = run.start_with_tests(["notes.txt"])
    window = session.window("notes.txt - lumar")
    session.wait_text(window, "abc def")
    session.select(window, 4, 7)
    session.choose(window, "Tests", "Insert stamp")
    session.wait_text(window, "abc [stamp]")
    session.window("*notes.txt - lumar")
    session.choose(window, "Tests", "Reverse the text")
    session.wait_text(window, "]pmats[ cba")
    session.choose(window, "Edit", "Undo")
    session.wait_text(window, "abc [stamp]")
    session.choose(window, "Edit", "Redo")
    session.wait_text(window, "]pmats[ cba")
    session.choose(window, "Tests", "Set Latin-1 text")
    session.wait_status(window, lambda s: s == "refused with error 40", "after a text that is not UTF-8")
    check(session.text(window) == "]pmats[ cba", "the text after the refused one")
    check(read_file(session.path("notes.txt")) == b"abc def", "the file is unchanged until saved")


def scenario_syntax_error_leaves_editor_running(run):
    """A macro that does not parse is reported by the interpreter; the editor goes on."""
    write_file(run.path("notes.txt"), "x")
    session = run.start_with_tests(["notes.txt"])
    window = session.window("notes.txt - lumar")
    session.choose(window, "Tests", "Broken")
    wait_for("the interpreter's report", lambda: "Error" in session.errors())
    check(session.running(), "lumar still runs")
    session.choose(window, "Tests", "Insert stamp")
    session.wait_text(window, "[stamp]x")


def scenario_save_writes_the_window_text(run):
    """Save writes what the window holds; closing a modified window asks first."""
    write_file(run.path("notes.txt"), "first line\n")
    session = run.start_with_tests(["notes.txt"])
    window = session.window("notes.txt - lumar")
    session.wait_text(window, "first line\n")
    session.type_text(window, 11, "typed: äöü\n")
    session.window("*notes.txt - lumar")
    session.choose(window, "File", "Close")
    question = session.dialog("Save the changes")
    session.press(question, "Cancel")
    session.choose(window, "File", "Save")
    session.window("notes.txt - lumar")
    check(read_file(session.path("notes.txt")) == "first line\ntyped: äöü\n".encode(), "saved bytes")
    leftovers = [name for name in os.listdir(session.scratch) if name.startswith("notes.txt.")]
    check(leftovers == [], "no temporary file left: %r" % leftovers)


def scenario_file_that_is_not_utf8_is_refused_untouched(run):
    """A Latin-1 file is refused with a message and left as it is; an empty window opens."""
    latin1 = "caf\xe9 cr\xe8me\n".encode("latin-1")
    with open(run.path("latin1.txt"), "wb") as out:
        out.write(latin1)
    session = run.start_with_tests(["latin1.txt"])
    message = session.dialog("not UTF-8 text")
    session.press(message, "Close")
    window = session.window("Untitled - lumar")
    check(session.text(window) == "", "the empty window's text")
    session.choose(window, "File", "Quit")
    check(session.wait_exit() == 0, "lumar ends")
    check(read_file(run.path("latin1.txt")) == latin1, "the file is unchanged")
    check("latin1.txt: not UTF-8 text" in session.errors(), "the message on standard error")


def scenario_user_profile_runs_without_profile_option(run):
    """Without --profile, the profile in the user's configuration folder runs."""
    os.makedirs(run.path("config/lumar"))
    write_file(run.path("config/lumar/profile.rexx"),
               "call RxFuncAdd 'LUMARExLoadFuncs', 'LUMAREX', 'LUMARExLoadFuncs'\n"
               "call LUMARExLoadFuncs\n"
               "call LUMARExAddMenuItem 'Mine', 'From my profile', '/* */'\n")
    session = run.start([])
    window = session.window("Untitled - lumar")
    check(session.menu(window, "Mine") == ["From my profile"], "the user's item")


def scenario_command_line_help_and_missing_profile(run):
    """--help succeeds without a display; a profile that is not there stops lumar at once."""
    environment = dict(os.environ, LD_LIBRARY_PATH=run.options.lib)
    environment.pop("DISPLAY", None)
    helped = subprocess.run([run.options.lumar, "--help"], env=environment, capture_output=True, timeout=30)
    check(helped.returncode == 0 and helped.stdout.startswith(b"usage: lumar [--profile FILE]... [FILE]..."),
          "--help: %r" % (helped,))
    missing = subprocess.run([run.options.lumar, "--profile", "absent.rexx", "notes.txt"], cwd=run.scratch,
                             env=environment, capture_output=True, timeout=30)
    check(missing.returncode == 2, "exit status %d" % missing.returncode)
    check(missing.stderr == b"lumar: --profile absent.rexx: no such file\n", "message %r" % missing.stderr)
    unknown = subprocess.run([run.options.lumar, "--bogus"], env=environment, capture_output=True, timeout=30)
    check(unknown.returncode == 2 and b"usage: lumar" in unknown.stderr, "an unknown option")


def scenario_quit_ends_the_process(run):
    """File > Quit with unmodified windows ends lumar with status 0."""
    session = run.start_with_tests([])
    window = session.window("Untitled - lumar")
    session.choose(window, "File", "New")
    wait_for("two windows", lambda: len(session.window_titles()) == 2)
    session.choose(window, "File", "Quit")
    status = session.wait_exit()
    check(status == 0, "exit status %r" % status)


def scenario_window_closed_while_its_macro_runs(run):
    """Closing the window a macro works on makes its calls incorrect; nothing else breaks."""
    write_file(run.path("notes.txt"), "text")
    session = run.start_with_tests(["notes.txt"])
    window = session.window("notes.txt - lumar")
    session.choose(window, "File", "New")
    other = session.window("Untitled - lumar")
    session.choose(window, "Tests", "Wait for close")
    wait_for("the macro to start", lambda: os.path.exists(session.path("started")))
    session.choose(window, "File", "Close")
    session.wait_gone("notes.txt - lumar")
    wait_for("the macro to end", lambda: os.path.exists(session.path("ended")) and
             read_file(session.path("ended")).strip() != b"")
    check(read_file(session.path("ended")).strip() == b"error 40", "macro saw %r" % read_file(session.path("ended")))
    check(session.running(), "lumar still runs")
    session.choose(other, "Tests", "Insert stamp")
    session.wait_text(other, "[stamp]")


def check_no_gtk_critical(session):
    errors = session.errors()
    check("CRITICAL" not in errors and "Gtk-WARNING" not in errors, "GTK complained:\n" + errors)


def scenario_macro_output_pane_shows_lines_and_stop_halts(run):
    """What macros write shows in their window's pane under the item; Ctrl+. halts a loop there."""
    session = run.start_with_tests([])
    window = session.window("Untitled - lumar")
    check(not session.pane_showing(window), "the pane is hidden before anything is written")
    check(not session.menu_item_enabled(window, "Macros", "Stop"), "Stop is greyed out with nothing running")

    session.choose(window, "Tests", "Says two lines")
    session.wait_pane(window, lambda t: "Tests > Says two lines\n  first\n  second\n" in t, "with the said lines")
    session.choose(window, "Tests", "Broken")
    session.wait_pane(window, lambda t: 'Tests > Broken\n  Error 64 running "LUMAREX"' in t, "with the syntax error")

    session.choose(window, "Tests", "Loop for ever")
    stop = session.button(window, "Stop")
    wait_for("Stop to be enabled", lambda: stop.getState().contains(pyatspi.STATE_SENSITIVE))
    session.activate(window)
    session.xdotool("key", "ctrl+period")
    session.wait_pane(window, lambda t: "Tests > Loop for ever\n" in t and "Program interrupted" in t,
                      "with the halted loop")
    session.wait_status(window, lambda s: s == "Halting 1 macro", "after Stop")
    wait_for("Stop to be greyed out again", lambda: not stop.getState().contains(pyatspi.STATE_SENSITIVE))

    # The pane's own button halts too.
    session.choose(window, "Tests", "Loop for ever")
    wait_for("Stop to be enabled", lambda: stop.getState().contains(pyatspi.STATE_SENSITIVE))
    session.click(stop)
    wait_for("the second halt", lambda: session.pane_text(window).count("Program interrupted") == 2)
    check(not session.menu_item_enabled(window, "Macros", "Stop"), "Macros > Stop greyed out once halted")
    check(session.running(), "lumar still runs")
    check_no_gtk_critical(session)


def scenario_profile_syntax_error_shows_in_the_pane(run):
    """A profile that does not parse loses its items, and the first window says so, naming it."""
    write_file(run.path("broken.rexx"),
               "call RxFuncAdd 'LUMARExLoadFuncs', 'LUMAREX', 'LUMARExLoadFuncs'\n"
               "call LUMARExLoadFuncs\n"
               "call LUMARExAddMenuItem 'Mine', 'Item', '/* */'\n"
               "x = (\n")
    session = run.start(["--profile", "broken.rexx"])
    window = session.window("Untitled - lumar")
    text = session.wait_pane(window, lambda t: "profile broken.rexx\n" in t, "naming the profile")
    check('Error 36 running "%s", line 4: Unmatched "(" in expression' % run.path("broken.rexx") in text,
          "the interpreter's message in the pane: %r" % text)
    check("the profile did not run to its end" in text, "lumar's word on it: %r" % text)
    check("Mine" not in [menu.name for menu in window.getChildAtIndex(0).getChildAtIndex(0)],
          "no item of the profile that never ran")
    check("Error 36" in session.errors(), "the standard error has it too")


def scenario_item_registered_later_appears_in_open_windows(run):
    """An item that a macro registers shows at once in every open window, once, and works."""
    session = run.start_with_tests([])
    first = session.window("Untitled - lumar")
    session.choose(first, "File", "New")
    wait_for("two windows", lambda: len(session.window_titles()) == 2)
    session.choose(first, "Tests", "Add an item")
    windows = [child for child in session.app if child is not None and child.getRole() == pyatspi.ROLE_FRAME]
    for window in windows:
        wait_for("the new menu", lambda: "Later" in [menu.name for menu in window.getChildAtIndex(0).getChildAtIndex(0)])
        check(session.menu(window, "Later") == ["Added later"], "the new item once")
    session.choose(first, "Tests", "Add an item")
    last = windows[-1]
    wait_for("the second item", lambda: session.menu(last, "Later") == ["Added later", "Added later"])
    session.choose(last, "Later", "Added later")
    session.wait_text(last, "[late]")
    check([session.text(window) for window in windows].count("") == 1, "one window got the text")
    check_no_gtk_critical(session)


SCENARIOS = {name[len("scenario_"):]: function for name, function in globals().items()
             if name.startswith("scenario_")}


class Run:
    """One scenario's scratch folder and the lumar sessions it starts there."""

    def __init__(self, options):
        self.options = options
        self.scratch = os.path.join(options.scratch, options.scenario)
        shutil.rmtree(self.scratch, ignore_errors=True)
        os.makedirs(self.scratch)
        self.example_profile = os.path.join(options.examples, "lumar-profile.rexx")
        self.sessions = []

    def path(self, name):
        return os.path.join(self.scratch, name)

    def start(self, arguments):
        session = Session(self.options.lumar, self.options.lib, self.scratch, arguments)
        self.sessions.append(session)
        return session

    def start_with_tests(self, files):
        return self.start(["--profile", write_test_profile(self.scratch)] + files)


INSIDE_SESSION = "LUMAR_GUI_INSIDE_SESSION"


def run_inside_own_session():
    """Runs this script again under dbus-run-session with a private runtime folder."""
    runtime = tempfile.mkdtemp(prefix="lumar-gui-")
    try:
        environment = dict(os.environ, XDG_RUNTIME_DIR=runtime)
        environment[INSIDE_SESSION] = "1"
        command = ["dbus-run-session", "--", sys.executable, os.path.abspath(__file__)] + sys.argv[1:]
        return subprocess.run(command, env=environment).returncode
    finally:
        shutil.rmtree(runtime, ignore_errors=True)


def main():
    if os.environ.get(INSIDE_SESSION) != "1":
        return run_inside_own_session()
    parser = argparse.ArgumentParser()
    parser.add_argument("scenario", choices=sorted(SCENARIOS))
    parser.add_argument("--lumar", required=True)
    parser.add_argument("--lib", required=True)
    parser.add_argument("--examples", required=True)
    parser.add_argument("--scratch", required=True)
    options = parser.parse_args()
    run = Run(options)
    started = time.monotonic()
    try:
        SCENARIOS[options.scenario](run)
    except GuiFailure as failure:
        print("FAILED %s: %s" % (options.scenario, failure))
        for session in run.sessions:
            print("--- lumar's standard error:\n" + session.errors())
        return 1
    finally:
        for session in run.sessions:
            session.close()
    print("passed %s in %.1f s" % (options.scenario, time.monotonic() - started))
    return 0


if __name__ == "__main__":
    sys.exit(main())
