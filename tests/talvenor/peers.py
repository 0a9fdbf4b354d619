#!/usr/bin/env python3
"""TALVENOR against other uuencode programs: texts that UUEncode writes (run by the real
interpreter) are read by GNU sharutils' uudecode and by Python's binascii, and texts that they
write (GNU uuencode with backquotes, binascii with filler characters) are read by UUDecode.
Files of many sizes and all byte values go both ways and must come back byte for byte; on
malformed lines (short, blank) UUDecode must give what binascii gives.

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

    def call(self, *request):
        run = subprocess.run(self.command + ["|".join(request)], env=self.env,
                             capture_output=True, check=False)
        return run.stdout.decode("latin-1").strip()


def expected_text(data, name):
    """Our text, built from binascii's line encoder: its filler characters cut off."""
    lines = [b"begin 777 " + name.encode() + b"\n"]
    chunks = [data[i:i + 45] for i in range(0, len(data), 45)] or [b""]
    for chunk in chunks:
        line = binascii.b2a_uu(chunk, backtick=False)
        lines.append(line[:1 + (4 * len(chunk) + 2) // 3] + b"\n")
    lines.append(b" \n")
    lines.append(b"end\n")
    return b"".join(lines)


def binascii_decode(text):
    """Decodes the data after the first begin line the way binascii reads each line."""
    out = []
    started = False
    for line in text.splitlines(keepends=True):
        if not started:
            started = line.startswith(b"begin ")
            continue
        if line.rstrip(b"\r\n") == b"end" or ((line[0] - 32) & 63) == 0:
            break
        out.append(binascii.a2b_uu(line.rstrip(b"\r\n") or b"\n"))
    return b"".join(out)


def binascii_encode(data, name, backtick):
    lines = [b"begin 644 " + name.encode() + b"\n"]
    for i in range(0, len(data), 45):
        lines.append(binascii.b2a_uu(data[i:i + 45], backtick=backtick))
    lines.append(b"`\n" if backtick else b" \n")
    lines.append(b"end\n")
    return b"".join(lines)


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


def ours_to_peers(uu, name, data):
    write(name + ".bin", data)
    remote = name + ".restored"
    check(name + ": UUEncode result", uu.call("UUEncode", name + ".bin", remote, name + ".uu") == "0")
    text = read(name + ".uu")
    check(name + ": whole text", text == expected_text(data, remote))
    gnu = subprocess.run(["uudecode", "-o", name + ".gnu", name + ".uu"], capture_output=True, check=False)
    # The text of an empty file carries two zero-length lines (the last data line, which holds
    # 0 bytes, and the terminating one); GNU uudecode then looks for "end" one line early and
    # exits with an error, after it has created the (empty) file.
    if data:
        check(name + ": GNU uudecode accepts it", gnu.returncode == 0, gnu.stderr.decode(errors="replace"))
    check(name + ": GNU uudecode restores it", os.path.exists(name + ".gnu") and read(name + ".gnu") == data)
    check(name + ": binascii restores it", binascii_decode(text) == data)


def peers_to_ours(uu, name, data):
    write(name + ".src", data)
    gnu_name = name + ".from-gnu"
    with open(name + ".gnu.uu", "wb") as f:
        subprocess.run(["uuencode", name + ".src", gnu_name], stdout=f, check=True)
    check(name + ": GNU text ends its data with a backquote line", b"\n`\nend\n" in read(name + ".gnu.uu"))
    check(name + ": UUDecode of GNU uuencode", uu.call("UUDecode", name + ".gnu.uu") == "0")
    check(name + ": restores it", read(gnu_name) == data)
    for backtick in (False, True):
        py_name = name + ".from-py" + ("-bq" if backtick else "")
        write(py_name + ".uu", binascii_encode(data, py_name, backtick))
        check(py_name + ": UUDecode of binascii", uu.call("UUDecode", py_name + ".uu") == "0")
        check(py_name + ": restores it", read(py_name) == data)


# Lines that no well-formed text holds; binascii reads each line alone, missing characters as 0.
MALFORMED = [
    ("short line", [b"M" + b"04)#" * 3]),
    ("length character only", [b"M"]),
    ("blank line between data lines", [b"#04)#", b"", b"#04)#"]),
    ("data ends mid-group", [b"$04)#0"]),
    ("largest length character", [b"_" + b"04)#" * 21]),
    ("length character above M, short", [b"]04)#"]),
]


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
    uu = Talvenor(options.regina, options.call, options.preload)

    for name, data in samples():
        ours_to_peers(uu, name, data)
        peers_to_ours(uu, name, data)

    # GNU uudecode takes the output name from our begin line, spaces and all.
    write("named.bin", b"named data")
    check("remote name with a space: UUEncode", uu.call("UUEncode", "named.bin", "peer name.txt", "named.uu") == "0")
    subprocess.run(["uudecode", "named.uu"], check=False)
    check("GNU uudecode writes under the name from our begin line",
          os.path.exists("peer name.txt") and read("peer name.txt") == b"named data")

    malformed(uu)

    print("all checks passed" if failures == 0 else "%d check(s) failed" % failures)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
