#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""TALVENOR's messages, each on its own stream and word for word: the five messages on the
standard error stream, the error-number line on the standard output stream (before the calling
program's next output), and silence on both when a call succeeds or fails without a message.
Each case runs one function through the real interpreter with stdout and stderr captured apart.

Usage: messages.py --regina PROGRAM --call uu_call.rexx --scratch DIR [--preload LIB]
The build's lib/ must be on LD_LIBRARY_PATH."""

import argparse
import errno
import os
import shutil
import subprocess
import sys

failures = 0


def text(*lines):
    return "".join(line + "\n" for line in lines)


def uu_text(name):
    return text("begin 644 " + name, "#04)#", " ", "end")


# Files are text; a content of None makes a folder, FIFO a FIFO, (LINK, target) a symbolic link.
LINK = object()
FIFO = object()

# label, files to create, request, expected stdout, expected stderr; "{work}" stands for the
# case's working directory. In a case whose label ends in "refused" the call must leave the
# folder holding exactly the files it was given.
CASES = [
    ("UUEncode, source cannot be opened: nothing written, refused", {},
     "UUEncode|missing.bin|r|enc.uu",
     text("1"), text("uuencode: could not open source file missing.bin")),
    ("UUEncode, destination cannot be created: no message", {"in.bin": "ABC"},
     "UUEncode|in.bin|r|no/such/dir.uu",
     text("1"), ""),
    ("UUEncode succeeds silently", {"in.bin": "ABC"},
     "UUEncode|in.bin|out.bin|ok.uu",
     text("0"), ""),
    ("UUDecode, source cannot be opened", {},
     "UUDecode|missing file.uu",
     text("1"), text("uudecode: could not open source file missing file.uu")),
    ("UUDecode, no begin line", {"plain.txt": text("Subject: nothing here", "Begin 644 x")},
     "UUDecode|plain.txt",
     text("1"), text("uudecode: could not find start of uuencoded data")),
    ("UUDecode, output cannot be opened", {"nodir.uu": uu_text("no such/my file.bin")},
     "UUDecode|nodir.uu",
     text("Error number was %d" % errno.ENOENT, "1"),
     text("uudecode: could not open output file no such/my file.bin")),
    ("UUDecode, absolute output name refused", {"abs.uu": uu_text("{work}/abs.bin")},
     "UUDecode|abs.uu",
     text("Error number was %d" % errno.EACCES, "1"),
     text("uudecode: could not open output file {work}/abs.bin")),
    ("UUDecode, output name with .. refused", {"up.uu": uu_text("sub/../../up.bin")},
     "UUDecode|up.uu",
     text("Error number was %d" % errno.EACCES, "1"),
     text("uudecode: could not open output file sub/../../up.bin")),
    ("UUDecode, a begin line without a name is no begin line", {"empty.uu": uu_text("")},
     "UUDecode|empty.uu",
     text("1"), text("uudecode: could not find start of uuencoded data")),
    ("UUDecode, text cut off before its end", {"cut.uu": text("begin 644 cut.bin", "#04)#")},
     "UUDecode|cut.uu",
     text("1"), text("uudecode: cut.uu: short file")),
    ("UUDecode, output through a link to a folder refused",
     {"link.uu": uu_text("link/evil"), "link": (LINK, "sub"), "sub": None},
     "UUDecode|link.uu",
     text("Error number was %d" % errno.ELOOP, "1"),
     text("uudecode: could not open output file link/evil")),
    ("UUDecode, output that is a link refused",
     {"victim.uu": uu_text("victim"), "victim": (LINK, "victim.uu")},
     "UUDecode|victim.uu",
     text("Error number was %d" % errno.ELOOP, "1"),
     text("uudecode: could not open output file victim")),
    ("UUDecode, output that is a FIFO refused", {"fifo.uu": uu_text("pipe"), "pipe": FIFO},
     "UUDecode|fifo.uu",
     text("Error number was %d" % errno.ENXIO, "1"),
     text("uudecode: could not open output file pipe")),
    ("UUDecode, output that is a folder refused", {"dir.uu": uu_text("sub"), "sub": None},
     "UUDecode|dir.uu",
     text("Error number was %d" % errno.EISDIR, "1"),
     text("uudecode: could not open output file sub")),
    ("UUDecode, source named in its own begin line", {"self.uu": uu_text("self.uu")},
     "UUDecode|self.uu",
     text("Error number was %d" % errno.EBUSY, "1"),
     text("uudecode: could not open output file self.uu")),
    ("UUDecode succeeds silently", {"good.uu": uu_text("good.bin")},
     "UUDecode|good.uu",
     text("0"), ""),
    ("UURemoveFile fails silently", {},
     "UURemoveFile|missing.bin",
     text("-1"), ""),
]


def main():
    global failures
    parser = argparse.ArgumentParser()
    parser.add_argument("--regina", required=True)
    parser.add_argument("--call", required=True)
    parser.add_argument("--scratch", required=True)
    parser.add_argument("--preload", default="")
    options = parser.parse_args()
    env = dict(os.environ)
    if options.preload:
        env["LD_PRELOAD"] = options.preload

    for number, (label, files, request, want_out, want_err) in enumerate(CASES):
        work = os.path.join(options.scratch, "case%d" % number)
        shutil.rmtree(work, ignore_errors=True)
        os.makedirs(work)
        for name, content in files.items():
            path = os.path.join(work, name)
            if content is None:
                os.mkdir(path)
            elif content is FIFO:
                os.mkfifo(path)
            elif isinstance(content, tuple):
                os.symlink(content[1], path)
            else:
                with open(path, "w") as f:
                    f.write(content.replace("{work}", work))
        run = subprocess.run([options.regina, options.call, request], cwd=work, env=env,
                             capture_output=True, check=False)
        out = run.stdout.decode("latin-1")
        err = run.stderr.decode("latin-1")
        want_err = want_err.replace("{work}", work)
        if label.endswith("refused") and sorted(os.listdir(work)) != sorted(files):
            failures += 1
            print("FAIL   %s: files written: %s" % (label, sorted(os.listdir(work))))
        elif out == want_out and err == want_err:
            print("ok     " + label)
        else:
            failures += 1
            print("FAIL   %s:\n  stdout %r, expected %r\n  stderr %r, expected %r"
                  % (label, out, want_out, err, want_err))

    print("all checks passed" if failures == 0 else "%d check(s) failed" % failures)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
