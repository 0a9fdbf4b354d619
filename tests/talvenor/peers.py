#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""TALVENOR against other uuencode programs: texts that UUEncode writes (run by the real
interpreter) are read by GNU sharutils' uudecode and by Python's binascii, and texts that they
write (GNU uuencode with backquotes, binascii with filler characters) are read by UUDecode.
Files of many sizes and all byte values go both ways and must come back byte for byte, with
their permission bits; on malformed lines (short, blank) UUDecode must give what binascii gives,
and on data lines of any length, and over an existing file, what GNU uudecode gives. The run
sets its umask to 022, so that the modes it expects are fixed.

Usage: peers.py --regina PROGRAM --call uu_call.rexx --scratch DIR [--preload LIB]
The build's lib/ must be on LD_LIBRARY_PATH."""

import argparse
import binascii
import os
import random
import shutil
import subprocess
import sys

SIZES = [0, 1, 2, 3, 44, 45, 46, 89, 90, 91, 1000, 65536, 65537, 100003]
# Source modes, one after the other; none has a bit that the umask 022 takes away except 0o666.
MODES = [0o644, 0o600, 0o755, 0o640, 0o400, 0o700, 0o666]
UMASK = 0o022

failures = 0


def check(label, ok, detail=""):
    global failures
    if ok:
        print("ok     " + label)
    else:
        failures += 1
        print("FAIL   " + label + (": " + detail if detail else ""))


class Talvenor:
    """Calls one function through the interpreter and returns its result text."""

    def __init__(self, regina, call_program, preload):
        self.command = [regina, call_program]
        self.env = dict(os.environ)
        if preload:
            self.env["LD_PRELOAD"] = preload

    def call(self, *request, cwd=None):
        run = subprocess.run(self.command + ["|".join(request)], env=self.env, cwd=cwd,
                             capture_output=True, check=False)
        return run.stdout.decode("latin-1").strip()


def expected_text(data, name, mode):
    """Our text, built from binascii's line encoder: its filler characters cut off."""
    lines = [b"begin %03o " % mode + name.encode() + b"\n"]
    chunks = [data[i:i + 45] for i in range(0, len(data), 45)]
    for chunk in chunks:
        line = binascii.b2a_uu(chunk, backtick=False)
        lines.append(line[:1 + (4 * len(chunk) + 2) // 3] + b"\n")
    lines.append(b" \n")
    lines.append(b"end\n")
    return b"".join(lines)


def binascii_decode(text):
    """Decodes the data after the first begin line the way binascii reads each line. An empty
    line has no length character: binascii would take its line feed for one (42 zero bytes
    that were never sent), so it is read over, as UUDecode reads it over."""
    out = []
    started = False
    for line in text.splitlines(keepends=True):
        if not started:
            started = line.startswith(b"begin ")
            continue
        if line.rstrip(b"\r\n") == b"end" or ((line[0] - 32) & 63) == 0:
            break
        if line.rstrip(b"\r\n"):
            out.append(binascii.a2b_uu(line.rstrip(b"\r\n")))
    return b"".join(out)


def binascii_encode(data, name, backtick):
    lines = [b"begin 644 " + name.encode() + b"\n"]
    for i in range(0, len(data), 45):
        lines.append(binascii.b2a_uu(data[i:i + 45], backtick=backtick))
    lines.append(b"`\n" if backtick else b" \n")
    lines.append(b"end\n")
    return b"".join(lines)


def mode_of(path):
    return os.stat(path).st_mode & 0o7777


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def samples():
    rng = random.Random(20240611)
    for size in SIZES:
        yield "random%d" % size, rng.randbytes(size)
    yield "allbytes", bytes(range(256)) * 5 + bytes(range(255, -1, -1))
    yield "zeros", bytes(1000)
    yield "ones", b"\xff" * 1000


def ours_to_peers(uu, name, data, mode):
    write(name + ".bin", data)
    os.chmod(name + ".bin", mode)
    remote = name + ".restored"
    check(name + ": UUEncode result", uu.call("UUEncode", name + ".bin", remote, name + ".uu") == "0")
    text = read(name + ".uu")
    check(name + ": whole text", text == expected_text(data, remote, mode))
    gnu = subprocess.run(["uudecode", "-o", name + ".gnu", name + ".uu"], capture_output=True, check=False)
    check(name + ": GNU uudecode accepts it", gnu.returncode == 0, gnu.stderr.decode(errors="replace"))
    check(name + ": GNU uudecode restores it", os.path.exists(name + ".gnu") and read(name + ".gnu") == data)
    check(name + ": GNU uudecode gives it the source's mode %o" % mode, mode_of(name + ".gnu") == mode)
    check(name + ": binascii restores it", binascii_decode(text) == data)


def peers_to_ours(uu, name, data, mode):
    write(name + ".src", data)
    os.chmod(name + ".src", mode)
    gnu_name = name + ".from-gnu"
    with open(name + ".gnu.uu", "wb") as f:
        subprocess.run(["uuencode", name + ".src", gnu_name], stdout=f, check=True)
    check(name + ": GNU text ends its data with a backquote line", b"\n`\nend\n" in read(name + ".gnu.uu"))
    check(name + ": UUDecode of GNU uuencode", uu.call("UUDecode", name + ".gnu.uu") == "0")
    check(name + ": restores it", read(gnu_name) == data)
    check(name + ": with the mode %o as the umask allows" % mode, mode_of(gnu_name) == mode & ~UMASK)
    for backtick in (False, True):
        py_name = name + ".from-py" + ("-bq" if backtick else "")
        write(py_name + ".uu", binascii_encode(data, py_name, backtick))
        check(py_name + ": UUDecode of binascii", uu.call("UUDecode", py_name + ".uu") == "0")
        check(py_name + ": restores it", read(py_name) == data)


# Lines that no well-formed text holds; binascii reads each line alone, missing characters as 0
# (an empty line carries nothing).
MALFORMED = [
    ("short line", [b"M" + b"04)#" * 3]),
    ("length character only", [b"M"]),
    ("blank line between data lines", [b"#04)#", b"", b"#04)#"]),
    ("data ends mid-group", [b"$04)#0"]),
    ("largest length character", [b"_" + b"04)#" * 21]),
    ("length character above M, short", [b"]04)#"]),
]


# Data lines longer than any line buffer, and output files that exist already: UUDecode must
# give what GNU uudecode gives. Each text is decoded by both, each into a folder of its own.
FULL_LINE = binascii.b2a_uu(bytes(range(45)), backtick=True).rstrip(b"\n")
LIKE_GNU = [
    ("long lines with trailing blanks", [FULL_LINE + b" " * 2000] * 10),
    ("long lines with extra characters", [FULL_LINE + b"JUNK" * 500] * 10),
    ("a short line padded far out", [b"!00" + b" " * 5000, b"#04)#" + b"\t" * 3000]),
]


def like_gnu(uu):
    for label, data_lines in LIKE_GNU:
        text = b"begin 644 out.bin\n" + b"".join(l + b"\n" for l in data_lines) + b"`\nend\n"
        results = {}
        for who in ("gnu", "ours"):
            folder = label.replace(" ", "-") + "." + who
            os.makedirs(folder)
            write(os.path.join(folder, "in.uu"), text)
            if who == "gnu":
                run = subprocess.run(["uudecode", "in.uu"], cwd=folder, capture_output=True)
                ok = run.returncode == 0
            else:
                ok = uu.call("UUDecode", "in.uu", cwd=folder) == "0"
            results[who] = (ok, read(os.path.join(folder, "out.bin")))
        check(label + ": same result and bytes as GNU uudecode", results["gnu"] == results["ours"],
              "%r vs %r" % (results["gnu"][1][:60], results["ours"][1][:60]))

    # An existing output file is written over in place and takes the begin line's mode.
    data = bytes(range(200))
    for mode in (0o640, 0o755):
        outcome = {}
        for who in ("gnu", "ours"):
            folder = "existing-%o.%s" % (mode, who)
            os.makedirs(folder)
            write(os.path.join(folder, "in.uu"), binascii_encode(data, "kept.bin", False)
                  .replace(b"begin 644", b"begin %o" % mode))
            write(os.path.join(folder, "kept.bin"), b"an older, longer file" * 20)
            os.chmod(os.path.join(folder, "kept.bin"), 0o600)
            os.link(os.path.join(folder, "kept.bin"), os.path.join(folder, "other-name"))
            if who == "gnu":
                subprocess.run(["uudecode", "in.uu"], cwd=folder, check=False)
            else:
                uu.call("UUDecode", "in.uu", cwd=folder)
            kept = os.path.join(folder, "kept.bin")
            outcome[who] = (read(kept), mode_of(kept), read(os.path.join(folder, "other-name")))
        label = "existing file, mode %o: " % mode
        check(label + "as GNU uudecode leaves it", outcome["gnu"] == outcome["ours"])
        check(label + "rewritten in place", outcome["ours"] == (data, mode, data))


def malformed(uu):
    for label, data_lines in MALFORMED:
        name = "malformed-" + label.replace(" ", "-")
        text = b"begin 644 " + name.encode() + b"\n" + b"".join(l + b"\n" for l in data_lines) + b" \nend\n"
        write(name + ".uu", text)
        check(label + ": UUDecode result", uu.call("UUDecode", name + ".uu") == "0")
        check(label + ": same bytes as binascii", read(name) == binascii_decode(text),
              "%r vs %r" % (read(name)[:80], binascii_decode(text)[:80]))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--regina", required=True)
    parser.add_argument("--call", required=True)
    parser.add_argument("--scratch", required=True)
    parser.add_argument("--preload", default="")
    options = parser.parse_args()
    shutil.rmtree(options.scratch, ignore_errors=True)
    os.makedirs(options.scratch)
    os.chdir(options.scratch)
    os.umask(UMASK)
    uu = Talvenor(options.regina, os.path.abspath(options.call), options.preload)

    for number, (name, data) in enumerate(samples()):
        mode = MODES[number % len(MODES)]
        ours_to_peers(uu, name, data, mode)
        peers_to_ours(uu, name, data, mode)

    # GNU uudecode takes the output name from our begin line, spaces and all.
    write("named.bin", b"named data")
    check("remote name with a space: UUEncode", uu.call("UUEncode", "named.bin", "peer name.txt", "named.uu") == "0")
    subprocess.run(["uudecode", "named.uu"], check=False)
    check("GNU uudecode writes under the name from our begin line",
          os.path.exists("peer name.txt") and read("peer name.txt") == b"named data")

    malformed(uu)
    like_gnu(uu)

    print("all checks passed" if failures == 0 else "%d check(s) failed" % failures)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
