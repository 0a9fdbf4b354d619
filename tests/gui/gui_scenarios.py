# SPDX-License-Identifier: MIT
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
import signal
import subprocess
import sys
import tempfile
import time
import zlib

import pyatspi

from lumar_driver import GuiFailure, Session, descendants, wait_for

# Macros for the scenarios, each a one-line REXX program in the item (LUMAREX runs text that
# starts with "/*" from storage), written into a profile of the scenario's own.
TEST_ITEMS = [
    ("Insert stamp", "/* */ parse arg w; call LumarInsertText w, '[stamp]'"),
    ("Reverse the text", "/* */ parse arg w; call LumarSetText w, reverse(LumarQueryText(w))"),
    ("Status on three lines",
     "/* */ parse arg w; call LumarSetStatus w, 'one' || '0a'x || 'two' || '0d0a'x || 'three'"),
    ("Open notes.txt", "/* */ parse arg w; call LumarSetStatus w, LumarOpenFile('notes.txt') = w"),
    ("Show the text in hexadecimal", "/* */ parse arg w; call LumarSetStatus w, c2x(LumarQueryText(w))"),
    ("Broken", "/* */ parse arg w; say 'never' +"),
    ("Says two lines", "/* */ say 'first'; say 'second'"),
    ("Loop for ever", "/* */ do forever; nop; end"),
    ("Say bad bytes", "/* */ say 'caf' || 'e9ff'x || 'end'; say '00'x || 'nul'"),
    ("Say for ever", "/* */ do i = 1; say 'line' i; end"),
    ("Say lines of two lines", "/* */ do i = 1 to 3000; say 'top' i || '0a'x || 'bottom' i; end"),
    ("Add an item", "/* */ call LUMARExAddMenuItem 'Later', 'Added later',"
     " \"/* */ parse arg w; call LumarInsertText w, '[late]'\""),
    ("Set Latin-1 text",
     "/* */ parse arg w; signal on syntax; call LumarSetText w, 'caf' || 'e9'x; exit;"
     " syntax: call LumarSetStatus w, 'refused with error' rc"),
    # Says it started, then keeps asking for its window's text until that is an incorrect
    # call (the window closed), and writes what it got.
    # Started from another window: it works on notes.txt's window, which has no macro of its
    # own running, so that window closes without a question.
    ("Wait for close",
     "/* */ w = LumarOpenFile('notes.txt'); call lineout 'started', w; call lineout 'started'; signal on syntax;"
     " call time 'R'; do while time('E') < 60; t = LumarQueryText(w); end;"
     " call lineout 'ended', 'window stayed'; exit;"
     " syntax: call lineout 'ended', 'error' rc; call lineout 'ended'"),
    # Compresses big.txt into big.cmp round after round; halted, it says so and waits for a
    # file named release before it ends.
    ("Compress round after round",
     "/* */ call RxFuncAdd 'SysLoadCMPFuncs', 'BRIMA', 'SysLoadCMPFuncs'; call SysLoadCMPFuncs;"
     " signal on halt; do i = 1 to 1000; r = PKCompressFile('big.txt', 'big.cmp', 'c.');"
     " call lineout 'rounds', i r; end; exit;"
     " halt: call lineout 'halted', i; call lineout 'halted';"
     " do while stream('release', 'c', 'query exists') = ''; end"),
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
    check(bar == ["File", "Edit", "View", "Macros", "Tools", "Help"], "menu bar order %r" % bar)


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


def scenario_names_that_are_not_utf8_reach_dialogs_and_the_bus_as_display_names(run):
    """A file name that is not UTF-8 is shown (title, close question, refusal) as a display name,
    which the accessibility bus can carry: reading those dialogs does not crash lumar."""
    name = b"caf\xe9.txt"
    with open(os.path.join(os.fsencode(run.scratch), name), "wb") as out:
        out.write(b"text\n")
    session = run.start_with_tests([name])
    title = wait_for("the window", lambda: [t for t in session.window_titles() if t.startswith("caf")])[0]
    check(title == "caf\ufffd.txt - lumar", "title %r" % title)
    session.focus(title)
    session.type_keys("x")
    session.window("*" + title)
    session.keys("ctrl+w")
    question = session.dialog("Save the changes")
    check("caf\ufffd.txt" in session.dialog_text(question), "the question %r" % session.dialog_text(question))
    session.press(question, "Cancel")
    check(session.running(), "lumar still runs")
    session.window("*" + title)

    binary = b"bad\xff.txt"
    with open(os.path.join(os.fsencode(run.scratch), binary), "wb") as out:
        out.write(b"\x00\x01binary")
    refused = run.start_with_tests([binary])
    message = refused.dialog("holds NUL bytes")
    check("bad\ufffd.txt" in refused.dialog_text(message), "the refusal %r" % refused.dialog_text(message))
    refused.press(message, "Close")
    refused.window("Untitled - lumar")
    check(refused.running(), "lumar still runs after the refusal")
    check(read_file(os.path.join(os.fsencode(run.scratch), binary)) == b"\x00\x01binary", "the file is unchanged")


def scenario_files_not_utf8_open_in_their_encoding_and_save_back(run):
    """Latin-1 and UTF-16 (with its byte-order mark) files open, show their encoding, give
    macros UTF-8, and are saved back in their own encoding; a file with NUL bytes is refused."""
    # (name, encoding shown, Python's codec, the byte-order mark, the text). A mark in the byte
    # order of another machine stays in the text (as a zero-width space), to be written back.
    cases = [("latin1.txt", "ISO-8859-1", "latin-1", b"", "caf\xe9 cr\xe8me\n"),
             ("latin1-end.txt", "ISO-8859-1", "latin-1", b"", "caf\xe9\n"),  # not UTF-8 only at its end
             ("utf16le.txt", "UTF-16", "utf-16-le", b"\xff\xfe", "caf\xe9 \u20ac\n"),
             ("utf16be.txt", "UTF-16BE", "utf-16-be", b"", "\ufeffcaf\xe9 \u20ac\n"),
             ("utf8.txt", "UTF-8", "utf-8", b"", "caf\xe9\n")]
    for name, _, codec, mark, text in cases:
        with open(run.path(name), "wb") as out:
            out.write(mark + text.encode(codec))
    with open(run.path("binary.bin"), "wb") as out:
        out.write(b"a\x00b")
    session = run.start_with_tests([case[0] for case in cases] + ["binary.bin"])
    message = session.dialog("holds NUL bytes")
    session.press(message, "Close")
    check("binary.bin: holds NUL bytes" in session.errors(), "the refusal on standard error")
    for name, encoding, codec, mark, shown in cases:
        title = name + " - lumar"
        window = session.window(title)
        session.wait_text(window, shown)
        check(session.encoding(window) == encoding, "%s shown as %r" % (name, session.encoding(window)))
        session.choose(window, "Tests", "Show the text in hexadecimal")
        utf8 = shown.encode().hex().upper()
        session.wait_status(window, lambda status: status == utf8, "the text as UTF-8 " + utf8)
        session.focus(title)
        session.keys("ctrl+End")
        session.type_keys("x")
        session.keys("ctrl+s")
        session.window(title)
        expected = mark + (shown + "x").encode(codec)
        check(read_file(run.path(name)) == expected, "%s saved as %r" % (name, read_file(run.path(name))))
    check(read_file(run.path("binary.bin")) == b"a\x00b", "the refused file is unchanged")


def scenario_failed_save_is_reported_without_ending_lumar(run):
    """A save that fails (here: a euro sign in an ISO-8859-1 file, written atomically or in
    place for a hard-linked file) is reported with its reason; lumar goes on with the text
    changed, where it ended by a crash, and the file is as it was."""
    original = b"caf\xe9\n"
    for name in ("latin1.txt", "linked.txt"):
        with open(run.path(name), "wb") as out:
            out.write(original)
    os.link(run.path("linked.txt"), run.path("other-link.txt"))
    session = run.start_with_tests(["latin1.txt", "linked.txt"])
    for name in ("latin1.txt", "linked.txt"):
        title = name + " - lumar"
        window = session.window(title)
        # Through the bus: xdotool types a sign its keymap lacks by remapping a key for a moment,
        # which a loaded X server may read after the mapping is back.
        session.type_text(window, len(original.decode("latin-1")), "\u20ac")
        session.window("*" + title)
        session.focus("*" + title)
        session.keys("ctrl+s")
        message = session.dialog("cannot save")
        check("ISO-8859-1 cannot hold" in session.dialog_text(message), "the reason %r" % session.dialog_text(message))
        session.press(message, "Close")
        check(session.running(), "lumar still runs")
        session.window("*" + title)
        check(read_file(run.path(name)) == original, "%s as it was: %r" % (name, read_file(run.path(name))))
    check(read_file(run.path("other-link.txt")) == original, "the other link as it was")


def scenario_read_only_file_is_refused_and_save_as_offered(run):
    """Saving a file whose mode lets no one write it refuses (even as root) and offers Save As."""
    write_file(run.path("ro.txt"), "kept\n")
    os.chmod(run.path("ro.txt"), 0o444)
    session = run.start_with_tests(["ro.txt"])
    session.window("ro.txt - lumar")
    session.focus("ro.txt - lumar")
    session.type_keys("x")
    session.keys("ctrl+s")
    refusal = session.dialog("read-only")
    session.press(refusal, "Cancel")
    session.window("*ro.txt - lumar")
    check(read_file(run.path("ro.txt")) == b"kept\n", "the read-only file is unchanged")
    session.keys("ctrl+s")
    refusal = session.dialog("read-only")
    session.press(refusal, "Save As...")
    wait_for("the file chooser", lambda: "Save As" in [child.name for child in session.app])
    session.focus("Save As")
    session.keys("ctrl+a")
    session.type_keys("copy.txt")
    session.keys("Return")
    session.window("copy.txt - lumar")
    check(read_file(run.path("copy.txt")) == b"xkept\n", "the copy %r" % read_file(run.path("copy.txt")))
    check(read_file(run.path("ro.txt")) == b"kept\n", "the read-only file is still unchanged")


def rewrite(path, text, in_place=False):
    """Another program's save: a new file renamed over it, or a rewrite of the same file."""
    if in_place:
        with open(path, "w") as out:
            out.write(text)
        return
    with open(path + ".other", "w") as out:
        out.write(text)
    os.replace(path + ".other", path)


def scenario_file_changed_on_disk_is_noticed_and_not_overwritten_unasked(run):
    """A rewrite on disk shows the info bar (Reload, Keep Mine); Save over a file changed since
    it was read asks first, and Cancel leaves the other program's text."""
    write_file(run.path("notes.txt"), "one\n")
    session = run.start_with_tests(["notes.txt"])
    window = session.window("notes.txt - lumar")
    rewrite(run.path("notes.txt"), "two\n")
    wait_for("the info bar", lambda: "changed on disk" in (session.info_bar(window) or ""))
    session.press(window, "Reload")
    session.wait_text(window, "two\n")
    wait_for("the info bar to go", lambda: session.info_bar(window) is None)

    session.focus("notes.txt - lumar")
    session.type_keys("mine ")
    session.window("*notes.txt - lumar")
    rewrite(run.path("notes.txt"), "three\n")
    wait_for("the info bar saying what Reload would drop",
             lambda: "Reload drops the changes made here" in (session.info_bar(window) or ""))
    session.press(window, "Keep Mine")
    wait_for("the info bar to go", lambda: session.info_bar(window) is None)
    session.wait_text(window, "mine two\n")  # the typing kept
    session.focus("*notes.txt - lumar")
    session.keys("ctrl+s")
    session.window("notes.txt - lumar")
    check(read_file(run.path("notes.txt")) == b"mine two\n", "kept over the other program's text")

    session.type_keys("again ")
    rewrite(run.path("notes.txt"), "four, longer\n", in_place=True)
    session.keys("ctrl+s")
    question = session.dialog("changed on disk since it was read")
    session.press(question, "Cancel")
    check(read_file(run.path("notes.txt")) == b"four, longer\n", "Cancel leaves the other program's text")
    session.window("*notes.txt - lumar")

    os.remove(run.path("notes.txt"))
    wait_for("the info bar", lambda: "deleted" in (session.info_bar(window) or ""))
    # Keep Mine holds for a deleted file too: the bar stays away when the window is left and
    # comes back (which checks the disk again).
    session.press(window, "Keep Mine")
    wait_for("the info bar to go", lambda: session.info_bar(window) is None)
    session.keys("ctrl+n")
    session.window("Untitled - lumar")
    session.focus("*notes.txt - lumar")
    session.keys("ctrl+End")
    session.type_keys("!")
    wait_for("the typing after the return", lambda: session.text(window).endswith("!"))
    check(session.info_bar(window) is None, "the bar back after Keep Mine: %r" % session.info_bar(window))


def scenario_end_signals_keep_changed_texts_for_the_next_start(run):
    """SIGTERM, SIGINT and SIGHUP end lumar at once (with a profile's interpreter loaded); a
    changed text is kept as a recovery copy, offered at the next start, and reaches its file
    only by Save."""
    write_file(run.path("notes.txt"), "original\n")
    copies = run.path("state/lumar")

    def kept():
        return sorted(os.listdir(copies)) if os.path.isdir(copies) else []

    for number, changed in [(signal.SIGINT, True), (signal.SIGHUP, True), (signal.SIGTERM, False),
                            (signal.SIGTERM, True)]:
        session = run.start_with_tests(["notes.txt"])
        session.window("notes.txt - lumar")
        if changed:
            session.focus("notes.txt - lumar")
            session.type_keys("typed ")
            session.window("*notes.txt - lumar")
        session.lumar.send_signal(number)
        status = session.wait_exit(seconds=10)
        check(status == -number, "ended by signal %d: status %r" % (number, status))
        check(len(kept()) == (1 if changed else 0), "copies after signal %d: %r" % (number, kept()))
        check(read_file(run.path("notes.txt")) == b"original\n", "the file is unchanged")
        if number != signal.SIGTERM:
            shutil.rmtree(copies)

    session = run.start_with_tests(["notes.txt"])
    offer = session.dialog("ended before these texts were saved")
    check("notes.txt" in session.dialog_text(offer), "the offer names the file")
    session.press(offer, "Restore")
    window = session.window("*notes.txt - lumar")
    session.wait_text(window, "typed original\n")
    check(kept() == [], "the restored copy is gone: %r" % kept())
    check(read_file(run.path("notes.txt")) == b"original\n", "restoring writes nothing")
    session.focus("*notes.txt - lumar")
    session.keys("ctrl+s")
    session.window("notes.txt - lumar")
    check(read_file(run.path("notes.txt")) == b"typed original\n", "Save writes the restored text")


def scenario_save_keeps_owner_mode_links_and_long_names(run):
    """Saving keeps owner, group and mode; writes through hard links and symbolic links; takes
    names too long for a temporary name beside them; and works in a folder that takes no new
    file (run without the power to override permissions)."""
    write_file(run.path("owned.txt"), "owned\n")
    os.chown(run.path("owned.txt"), 1234, 1234)
    os.chmod(run.path("owned.txt"), 0o640)
    write_file(run.path("hard1.txt"), "hard\n")
    os.link(run.path("hard1.txt"), run.path("hard2.txt"))
    write_file(run.path("target.txt"), "target\n")
    os.chmod(run.path("target.txt"), 0o600)
    os.symlink("target.txt", run.path("link.txt"))
    long_name = "l" * 246 + ".txt"
    write_file(run.path(long_name), "long\n")
    os.mkdir(run.path("closed"))
    write_file(run.path("closed/inside.txt"), "inside\n")
    os.chmod(run.path("closed"), 0o555)

    names = ["owned.txt", "hard1.txt", "link.txt", long_name]
    session = run.start_with_tests(names)
    for name in names:
        session.window(name + " - lumar")
        session.focus(name + " - lumar")
        session.type_keys("new ")
        session.window("*" + name + " - lumar")
        session.keys("ctrl+s")
        session.window(name + " - lumar")
    owned = os.stat(run.path("owned.txt"))
    check((owned.st_uid, owned.st_gid, owned.st_mode & 0o7777) == (1234, 1234, 0o640),
          "owner, group, mode %r" % ((owned.st_uid, owned.st_gid, oct(owned.st_mode)),))
    check(read_file(run.path("hard2.txt")) == b"new hard\n", "the other hard link")
    check(os.path.islink(run.path("link.txt")) and read_file(run.path("target.txt")) == b"new target\n",
          "the link and its target")
    check(os.stat(run.path("target.txt")).st_mode & 0o7777 == 0o600, "the target's mode")
    check(read_file(run.path(long_name)) == b"new long\n", "the long name")

    unprivileged = run.start_with_tests(["closed/inside.txt"],
                                        wrapper=["setpriv", "--bounding-set", "-all", "--inh-caps", "-all", "--"])
    unprivileged.window("inside.txt - lumar")
    unprivileged.focus("inside.txt - lumar")
    unprivileged.type_keys("new ")
    unprivileged.keys("ctrl+s")
    unprivileged.window("inside.txt - lumar")
    check(read_file(run.path("closed/inside.txt")) == b"new inside\n", "saved in the closed folder")
    check(os.listdir(run.path("closed")) == ["inside.txt"], "nothing left beside it")
    leftovers = [name for name in os.listdir(run.scratch) if name.startswith(".goutputstream")]
    check(leftovers == [], "no temporary file left: %r" % leftovers)


def scenario_quit_asks_about_every_changed_window_before_closing_any(run):
    """Quit with a clean and two changed windows asks first; Cancel leaves all three open."""
    for name in ("a1.txt", "a2.txt", "a3.txt"):
        write_file(run.path(name), name + "\n")
    session = run.start_with_tests(["a1.txt", "a2.txt", "a3.txt"])
    for name in ("a2.txt", "a3.txt"):
        session.window(name + " - lumar")
        session.focus(name + " - lumar")
        session.type_keys("x")
        session.window("*" + name + " - lumar")
    session.keys("ctrl+q")
    question = session.dialog("Save the changes")
    session.press(question, "Cancel")
    time.sleep(0.5)  # long enough for a close that should not come
    check(sorted(session.window_titles()) == ["*a2.txt - lumar", "*a3.txt - lumar", "a1.txt - lumar"],
          "windows after Cancel: %r" % session.window_titles())
    session.focus("*a3.txt - lumar")
    session.keys("ctrl+q")
    for name in ("a2.txt", "a3.txt"):
        question = session.dialog('"%s"' % name)
        check(len(session.window_titles()) == 3, "no window closed while asking")
        session.press(question, "Close without Saving")
    check(session.wait_exit() == 0, "lumar ends")
    for name in ("a1.txt", "a2.txt", "a3.txt"):
        check(read_file(run.path(name)) == (name + "\n").encode(), name + " unchanged")


def scenario_find_goes_on_to_the_next_match(run):
    """Find with Enter, Ctrl+G and F3 goes on match by match (round the end), Shift+Ctrl+G back."""
    write_file(run.path("notes.txt"), "one two one two one\n")
    session = run.start_with_tests(["notes.txt"])
    window = session.window("notes.txt - lumar")
    session.focus("notes.txt - lumar")
    session.keys("ctrl+f")
    session.type_keys("one")
    wait_for("the first match", lambda: session.caret(window) == 3)
    for keys, caret in [("Return", 11), ("Return", 19), ("Return", 3), ("ctrl+g", 11), ("F3", 19),
                        ("shift+ctrl+g", 11), ("shift+F3", 3)]:
        session.keys(keys)
        wait_for("%s to reach offset %d (at %d)" % (keys, caret, session.caret(window)),
                 lambda: session.caret(window) == caret)
    session.keys("Escape")
    session.keys("ctrl+g")
    wait_for("Ctrl+G in the text", lambda: session.caret(window) == 11)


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
    check(helped.returncode == 0 and helped.stdout.startswith(b"usage: lumar [--profile FILE]... [[+LINE] FILE]..."),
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
    """Closing the window a macro works on makes its calls incorrect; nothing else breaks. A
    window whose own macro runs asks before it closes: Stop them and close halts the macro."""
    write_file(run.path("notes.txt"), "text")
    session = run.start_with_tests(["notes.txt"])
    window = session.window("notes.txt - lumar")
    session.choose(window, "File", "New")
    other = session.window("Untitled - lumar")
    session.choose(other, "Tests", "Wait for close")
    wait_for("the macro to start", lambda: os.path.exists(session.path("started")))
    session.choose(window, "File", "Close")
    session.wait_gone("notes.txt - lumar")
    wait_for("the macro to end", lambda: os.path.exists(session.path("ended")) and
             read_file(session.path("ended")).strip() != b"")
    check(read_file(session.path("ended")).strip() == b"error 40", "macro saw %r" % read_file(session.path("ended")))
    check(session.running(), "lumar still runs")
    session.choose(other, "Tests", "Insert stamp")
    session.wait_text(other, "[stamp]")

    session.choose(other, "Tests", "Loop for ever")
    wait_for("the loop to run", lambda: session.enabled(other, "Macros", "Stop"))
    session.choose(other, "File", "Close")
    session.press(session.dialog("Save the changes"), "Close without Saving")  # its [stamp]
    session.press(session.dialog("1 macro is running"), "Stop them and close")
    check(session.wait_exit() == 0, "the last window closed once its macro was halted")
    check("Program interrupted" in session.errors(), "the loop was halted")


def scenario_quit_while_a_macro_compresses_waits_for_its_file_to_be_whole(run):
    """Quit while a macro compresses asks first: Cancel keeps lumar running; Stop them and
    quit halts the macro, waits in the main loop, and ends lumar only once it has ended, so
    the compressed file it was writing is whole."""
    with open(run.path("big.txt"), "w") as big:
        big.write(os.urandom(24 * 1024 * 1024).hex())  # 48 MB of text
    session = run.start_with_tests([])
    window = session.window("Untitled - lumar")
    session.choose(window, "Tests", "Compress round after round")
    wait_for("a first round", lambda: os.path.exists(session.path("rounds")))
    session.focus("Untitled - lumar")
    session.keys("ctrl+q")
    question = session.dialog("1 macro is running")
    session.screenshot(run.path("quit-question.png"))
    session.press(question, "Cancel")
    time.sleep(0.5)  # long enough for an end that should not come
    check(session.running() and session.window_titles() == ["Untitled - lumar"], "lumar runs on after Cancel")
    check(not os.path.exists(session.path("halted")), "Cancel halts nothing")
    session.keys("ctrl+q")
    session.press(session.dialog("1 macro is running"), "Stop them and quit")
    session.wait_status(window, lambda s: s == "Waiting for 1 macro to stop before quitting", "while it waits")
    wait_for("the macro to be halted", lambda: os.path.exists(session.path("halted")))
    check("Compress round after round" in session.menu(window, "Tests"), "the main loop still serves the menus")
    check(session.running(), "lumar waits for the macro")
    write_file(run.path("release"), "")
    check(session.wait_exit() == 0, "lumar ends once the macro has ended")
    tested = subprocess.run([os.path.join(os.path.dirname(run.options.lumar), "brima"), "-t", "big.cmp"],
                            cwd=run.scratch, capture_output=True, timeout=60)
    check(tested.returncode == 0, "big.cmp is whole: %r" % (tested,))
    restored = subprocess.run([os.path.join(os.path.dirname(run.options.lumar), "brima"), "-d", "-c", "big.cmp"],
                              cwd=run.scratch, capture_output=True, timeout=60)
    check(restored.returncode == 0 and restored.stdout == read_file(run.path("big.txt")), "big.cmp restores big.txt")


def scenario_undo_goes_by_words_and_back_to_the_saved_text(run):
    """Typing is undone a word at a time, not a key at a time; undoing back to the saved text
    clears the mark, greys Undo out, and Close no longer asks."""
    write_file(run.path("notes.txt"), "saved\n")
    session = run.start_with_tests(["notes.txt"])
    window = session.window("notes.txt - lumar")
    check(not session.enabled(window, "Edit", "Undo"), "Undo greyed out with nothing to undo")
    session.focus("notes.txt - lumar")
    session.type_keys("hello world ")
    session.window("*notes.txt - lumar")
    check(session.enabled(window, "Edit", "Undo"), "Undo once there is something to undo")
    presses = 0
    while session.text(window) != "saved\n" and presses < 12:
        session.keys("ctrl+z")
        presses += 1
        time.sleep(0.2)
    check(session.text(window) == "saved\n" and presses <= 3, "%d presses of Ctrl+Z undo the typing" % presses)
    session.window("notes.txt - lumar")
    wait_for("Undo to grey out", lambda: not session.enabled(window, "Edit", "Undo"))
    check(session.enabled(window, "Edit", "Redo"), "Redo after undoing")
    session.keys("ctrl+w")
    check(session.wait_exit() == 0, "closed without a question")
    check(read_file(run.path("notes.txt")) == b"saved\n", "the file is unchanged")


def scenario_search_bar_matches_case_and_replaces(run):
    """Match case, Replace (then on to the next match) and Replace All, in the search bar."""
    write_file(run.path("notes.txt"), "Apple apple APPLE apple\n")
    session = run.start_with_tests(["notes.txt"])
    window = session.window("notes.txt - lumar")
    session.focus("notes.txt - lumar")
    session.keys("ctrl+h")
    session.type_keys("apple")
    wait_for("the first match, ignoring case", lambda: session.caret(window) == 5)
    match_case = wait_for("Match case", lambda: [box for box in descendants(window, pyatspi.ROLE_CHECK_BOX)
                                                 if box.name == "Match case"])[0]
    match_case.queryAction().doAction(0)
    session.keys("Return")
    wait_for("the next match of that case", lambda: session.caret(window) == 11)
    session.keys("Return")
    wait_for("round to the first of that case", lambda: session.caret(window) == 23)
    session.keys("Return")
    wait_for("round again", lambda: session.caret(window) == 11)
    replace = [entry for entry in descendants(window, pyatspi.ROLE_TEXT) if entry.name == "Replace with"][0]
    replace.queryEditableText().setTextContents("pear")
    session.press(window, "Replace")
    session.wait_text(window, "Apple pear APPLE apple\n")
    wait_for("the next match after the replacement", lambda: session.caret(window) == 22)
    session.press(window, "Replace All")
    session.wait_text(window, "Apple pear APPLE pear\n")
    session.wait_status(window, lambda text: text == "Replaced 1", "after Replace All")
    session.keys("ctrl+z")  # from the bar, which made the change
    session.wait_text(window, "Apple pear APPLE apple\n")
    session.keys("shift+ctrl+z")
    session.wait_text(window, "Apple pear APPLE pear\n")


def scenario_undo_keys_in_the_search_bar_leave_the_text_alone(run):
    """With the keyboard in the search bar, Ctrl+Z and Shift+Ctrl+Z leave typing in the text
    alone (Undo and Redo greyed out) where they undid it out of sight (a Replace made from the
    bar is undone there: see search_bar_matches_case_and_replaces); Ctrl+A and Ctrl+V act in
    the entry; back in the text, Ctrl+Z undoes there again."""
    write_file(run.path("notes.txt"), "abc\n")
    session = run.start_with_tests(["notes.txt"])
    window = session.window("notes.txt - lumar")
    session.focus("notes.txt - lumar")
    session.type_keys("xy ")
    session.wait_text(window, "xy abc\n")
    session.keys("Home", "shift+End", "ctrl+c")
    session.keys("ctrl+f")
    find = [entry for entry in descendants(window, pyatspi.ROLE_TEXT) if entry.name == "Find"][0]

    def entry_text():
        return find.queryText().getText(0, -1)

    session.keys("ctrl+a", "BackSpace")
    session.type_keys("ab")
    wait_for("the entry to take the typing", lambda: entry_text() == "ab")
    wait_for("Undo greyed out in the search bar", lambda: not session.enabled(window, "Edit", "Undo"))
    session.keys("ctrl+z", "shift+ctrl+z", "ctrl+z", "ctrl+a", "ctrl+v")
    wait_for("Ctrl+V to paste in the entry", lambda: entry_text() == "xy abc")
    check(session.text(window) == "xy abc\n", "the text after Ctrl+Z in the entry: %r" % session.text(window))
    session.keys("Escape")
    wait_for("Undo back in the text", lambda: session.enabled(window, "Edit", "Undo"))
    session.keys("ctrl+z")
    wait_for("Ctrl+Z in the text", lambda: session.text(window) != "xy abc\n")
    check(session.text(window).endswith("abc\n"), "undone in the text: %r" % session.text(window))


def scenario_status_line_shows_the_position_and_one_line_messages(run):
    """The status line shows line and column; a message of several lines takes one line; the
    next edit clears it."""
    write_file(run.path("notes.txt"), "ab\ncd\n")
    session = run.start_with_tests(["notes.txt"])
    window = session.window("notes.txt - lumar")
    check(session.position(window) == "Ln 1, Col 1", "at the start: %r" % session.position(window))
    session.focus("notes.txt - lumar")
    session.keys("Down", "End")
    wait_for("line 2, column 3", lambda: session.position(window) == "Ln 2, Col 3")
    session.choose(window, "Tests", "Insert stamp")
    session.wait_text(window, "ab\ncd[stamp]\n")
    height = session.status_height(window)
    session.choose(window, "Tests", "Status on three lines")
    session.wait_status(window, lambda text: text == "one two  three", "on one line")
    check(session.status_height(window) == height, "the status line keeps its height")
    session.type_keys("x")
    wait_for("the status cleared by the next edit", lambda: session.status(window) == "")


def scenario_view_items_and_greyed_out_commands(run):
    """The View menu's check items (on at start) act on the text, chosen with real keys; items
    that cannot act are greyed out; a 1 MB line opens whole. Menus used with the keyboard
    print no GTK critical."""
    write_file(run.path("notes.txt"), "text\n")
    write_file(run.path("long.txt"), "word " * (1 << 18) + "\n")
    session = run.start(["notes.txt", "long.txt"])
    window = session.window("notes.txt - lumar")
    for item in ("Line Numbers", "Word Wrap", "Highlight Current Line"):
        check(session.item(window, "View", item).getState().contains(pyatspi.STATE_CHECKED), item + " on at start")
    for title, item, enabled in [("Edit", "Undo", False), ("Edit", "Redo", False), ("File", "Save", False),
                                 ("Edit", "Cut", False), ("Edit", "Copy", False), ("Edit", "Find Next", False),
                                 ("Edit", "Paste", True), ("File", "Save As...", True)]:
        check(session.enabled(window, title, item) == enabled, "%s > %s enabled: %s" % (title, item, not enabled))
    session.focus("notes.txt - lumar")
    session.keys("shift+End")
    wait_for("Copy with a selection", lambda: session.enabled(window, "Edit", "Copy"))
    session.keys("alt+v", "w")
    wait_for("Word Wrap off",
             lambda: not session.item(window, "View", "Word Wrap").getState().contains(pyatspi.STATE_CHECKED))
    session.keys("alt+v", "l")
    wait_for("Line Numbers off",
             lambda: not session.item(window, "View", "Line Numbers").getState().contains(pyatspi.STATE_CHECKED))
    session.keys("alt+e", "f")  # Edit > Find... by its mnemonic: the search bar takes the keys
    session.type_keys("ext")
    wait_for("Find Next once there is something to find", lambda: session.enabled(window, "Edit", "Find Next"))
    long_window = session.window("long.txt - lumar")
    check(len(session.text(long_window)) == 5 * (1 << 18) + 1, "the 1 MB line whole")
    session.screenshot(run.path("view.png"))


def scenario_open_at_a_line_again_and_from_recent_files(run):
    """`lumar +LINE FILE` opens at that line; opening a file that has a window shows that window
    (LumarOpenFile gives it back); files opened are offered again in File > Open Recent."""
    write_file(run.path("notes.txt"), "one\ntwo\nthree\n")
    write_file(run.path("other.txt"), "other\n")
    session = run.start_with_tests(["+3", "notes.txt", "other.txt"])
    window = session.window("notes.txt - lumar")
    check(session.position(window) == "Ln 3, Col 1", "opened at line 3: %r" % session.position(window))
    session.window("other.txt - lumar")
    session.choose(window, "Tests", "Open notes.txt")
    session.wait_status(window, lambda text: text == "1", "LumarOpenFile gives the window it has")
    check(sorted(session.window_titles()) == ["notes.txt - lumar", "other.txt - lumar"],
          "no second window: %r" % session.window_titles())
    recent = run.path("data/recently-used.xbel")
    wait_for("the recent files", lambda: os.path.exists(recent) and b"other.txt" in read_file(recent))
    session.focus("notes.txt - lumar")
    session.keys("ctrl+q")
    check(session.wait_exit() == 0, "the first session ends")

    again = run.start_with_tests(["notes.txt"])
    window = again.window("notes.txt - lumar")
    entries = wait_for("Open Recent", lambda: [entry for entry in descendants(again.item(window, "File", "Open Recent"))
                                               if entry.name == "other.txt"])
    again.activate(entries[0])
    other = again.window("other.txt - lumar")
    again.wait_text(other, "other\n")


def scenario_files_dropped_on_a_window_open(run):
    """Files dragged from another program onto the text open in windows of their own (one that
    has a window already shows it); the text is left as it was."""
    write_file(run.path("notes.txt"), "notes\n")
    write_file(run.path("dropped.txt"), "dropped\n")
    session = run.start(["notes.txt"])
    window = session.window("notes.txt - lumar")
    source = subprocess.Popen([sys.executable, os.path.join(HERE, "drag_source.py"), run.path("dropped.txt"),
                               run.path("notes.txt")], env=session.environment)
    try:
        source_window = wait_for("the drag source", lambda: session.xdotool(
            "search", "--onlyvisible", "--name", "^drag source$").split())[0]
        session.xdotool("windowmove", "--sync", source_window, "0", "0")
        x, y, width, height = session.geometry(source_window)
        lumar_x, lumar_y, lumar_width, lumar_height = session.geometry(session.x_window("notes.txt - lumar"))
        session.drag((x + width // 2, y + height // 2), (lumar_x + lumar_width // 2, lumar_y + lumar_height // 2))
        dropped = session.window("dropped.txt - lumar")
        session.wait_text(dropped, "dropped\n")
        check(sorted(session.window_titles()) == ["dropped.txt - lumar", "notes.txt - lumar"],
              "windows %r" % session.window_titles())
        check(session.text(window) == "notes\n", "the text it was dropped on is unchanged")
    finally:
        source.kill()
        source.wait()


def scenario_macro_output_pane_shows_lines_and_stop_halts(run):
    """What macros write shows in their window's pane under the item; Ctrl+. halts a loop there."""
    session = run.start_with_tests([])
    window = session.window("Untitled - lumar")
    check(not session.pane_showing(window), "the pane is hidden before anything is written")
    check(not session.enabled(window, "Macros", "Stop"), "Stop is greyed out with nothing running")

    session.choose(window, "Tests", "Says two lines")
    session.wait_pane(window, lambda t: "Tests > Says two lines\n  first\n  second\n" in t, "with the said lines")
    session.choose(window, "Tests", "Broken")
    session.wait_pane(window, lambda t: 'Tests > Broken\n  Error 64 running "LUMAREX"' in t, "with the syntax error")

    session.choose(window, "Tests", "Loop for ever")
    stop = session.button(window, "Stop")
    wait_for("Stop to be enabled", lambda: stop.getState().contains(pyatspi.STATE_SENSITIVE))
    check(session.enabled(window, "Macros", "Stop"), "Macros > Stop while the loop runs")
    session.focus("Untitled - lumar")
    session.keys("ctrl+period")
    session.wait_pane(window, lambda t: "Tests > Loop for ever\n" in t and "Program interrupted" in t,
                      "with the halted loop")
    session.wait_status(window, lambda s: s == "Halting 1 macro", "after Stop")
    wait_for("Stop to be greyed out again", lambda: not stop.getState().contains(pyatspi.STATE_SENSITIVE))

    # The pane's own button, clicked, halts too.
    session.choose(window, "Tests", "Loop for ever")
    wait_for("Stop to be enabled", lambda: stop.getState().contains(pyatspi.STATE_SENSITIVE))
    session.click(stop)
    wait_for("the second halt", lambda: session.pane_text(window).count("Program interrupted") == 2)
    wait_for("Macros > Stop greyed out once halted", lambda: not session.enabled(window, "Macros", "Stop"))
    check(session.running(), "lumar still runs")
    check("Error 64" in session.errors() and "Program interrupted" in session.errors(),
          "the standard error has the lines too")


def scenario_pane_line_limit_holds_for_said_texts_of_several_lines(run):
    """The pane keeps its last 5,000 lines also when each say writes two (6,000 lines here),
    each shown indented under the heading, and shows the last; bytes that are not UTF-8 show,
    and break nothing."""
    session = run.start_with_tests([])
    window = session.window("Untitled - lumar")
    session.choose(window, "Tests", "Say bad bytes")
    session.wait_pane(window, lambda t: "Tests > Say bad bytes\n  caf\ufffd\ufffdend\n" in t, "with the bad bytes")
    session.choose(window, "Tests", "Say lines of two lines")
    text = session.wait_pane(window, lambda t: t.endswith("  top 3000\n  bottom 3000\n"), "to the last line")
    lines = text.split("\n")[:-1]
    check(len(lines) == 5000, "the pane holds %d lines" % len(lines))
    check(lines[0] == "  top 501" and lines[1] == "  bottom 501", "the first kept lines %r" % lines[:2])
    wait_for("the pane to show its last line", lambda: "  bottom 3000" in session.pane_shown_lines(window))
    check(session.running(), "lumar still runs")


def resident_kilobytes(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise GuiFailure("no VmRSS for %d" % pid)


def scenario_pane_keeps_up_with_a_macro_that_says_for_ever(run):
    """A macro saying as fast as it can neither fills lumar's memory with lines waiting for the
    pane nor keeps the pane so far behind that the halt Ctrl+. brings never shows there."""
    session = run.start_with_tests([])
    window = session.window("Untitled - lumar")
    session.choose(window, "Tests", "Says two lines")
    session.wait_pane(window, lambda t: "second" in t, "with the first lines")
    before = resident_kilobytes(session.lumar.pid)
    session.choose(window, "Tests", "Say for ever")
    # Lines that the pane would cut at once may never show: wait for a late one.
    session.wait_pane(window, lambda t: any(line.startswith("  line ") and int(line.split()[1]) >= 100000
                                            for line in t.split("\n")[-3:-1]), "well into the lines")
    time.sleep(3)
    grown = resident_kilobytes(session.lumar.pid) - before
    # A sanitizer's quarantine keeps freed memory for a while, so the size says nothing there.
    if not os.environ.get("GUI_UNDER_SANITIZER"):
        check(grown < 100 * 1024, "lumar grew by %d kB while the macro said" % grown)
    session.focus("Untitled - lumar")
    session.keys("ctrl+period")
    session.wait_pane(window, lambda t: t.endswith("Program interrupted\n"), "with the halt")
    check(session.running(), "lumar still runs")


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

    def start(self, arguments, wrapper=()):
        session = Session(self.options.lumar, self.options.lib, self.scratch, arguments, wrapper)
        self.sessions.append(session)
        return session

    def start_with_tests(self, files, wrapper=()):
        return self.start(["--profile", write_test_profile(self.scratch)] + files, wrapper)


HERE = os.path.dirname(os.path.abspath(__file__))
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
        for session in run.sessions:
            complaints = session.toolkit_complaints()
            check(not complaints, "no GTK criticals or warnings on standard error: %r" % complaints)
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
