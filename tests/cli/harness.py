# SPDX-License-Identifier: MIT
"""Shared pieces of the brima tests: where the programs under test are, a fresh scratch folder
for each test (and one for each case of a table), running brima (and the interpreter), the
sample data, and a checker that prints every check it makes and fails the test at the end
when one did not hold.

Each test script is run by CTest as
  python3 <script> --brima B --regina R --lib L --shim S --thread-shim T --version V
                   --scratch D
                   [--sanitized] [--rexx-env NAME=VALUE ...]
and works inside D, which it empties first. --rexx-env entries (a sanitizer's runtime and
options) go to the interpreter's runs only."""

import argparse
import os
import random
import shutil
import subprocess
import sys
import zlib

HEADER_WORDS = bytes.fromhex('0000000C00000009')
# gzip's exit statuses, which brima keeps; a usage error is an error.
OK, ERROR, WARNING = 0, 1, 2


class Checker:
    """Counts failed checks; every check prints one line."""

    def __init__(self):
        self.failures = 0

    def equal(self, name, got, want):
        ok = got == want
        print(('ok   ' if ok else 'FAIL ') + name)
        if not ok:
            print('     got:  ' + shorten(got))
            print('     want: ' + shorten(want))
            self.failures += 1
        return ok

    def holds(self, name, condition, detail=''):
        print(('ok   ' if condition else 'FAIL ') + name)
        if not condition:
            if detail:
                print('     ' + shorten(detail))
            self.failures += 1
        return condition

    def finish(self):
        print('%d check(s) failed' % self.failures if self.failures else 'all checks passed')
        sys.exit(1 if self.failures else 0)


def shorten(value):
    text = repr(value)
    return text if len(text) <= 300 else text[:300] + '...'


class Env:
    """The programs under test and the options of this run."""

    def __init__(self, args):
        self.brima_path = args.brima
        self.regina = args.regina
        self.lib = args.lib
        self.shim = args.shim
        self.thread_shim = args.thread_shim
        self.version = args.version
        self.sanitized = args.sanitized
        self.scratch = args.scratch
        self.rexx_env = dict(entry.split('=', 1) for entry in args.rexx_env)

    def brima(self, *args, input=None, stdin=None, stdout=subprocess.PIPE,
              stderr=subprocess.PIPE, env_extra=None, cwd=None, program=None):
        """Runs brima (or `program`, another name of it) with the given arguments; returns
        the CompletedProcess (bytes)."""
        env = dict(os.environ)
        env.update(env_extra or {})
        if input is None and stdin is None:
            stdin = subprocess.DEVNULL
        return subprocess.run([program or self.brima_path] + [str(a) for a in args],
                              input=input, stdin=stdin, stdout=stdout, stderr=stderr, env=env,
                              cwd=cwd, check=False)

    def rexx(self, script, *args, env_extra=None):
        """Runs a REXX program under the interpreter with the build's libraries."""
        env = dict(os.environ)
        env['LD_LIBRARY_PATH'] = self.lib
        env.update(self.rexx_env)
        env.update(env_extra or {})
        return subprocess.run([self.regina, script] + [str(a) for a in args],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env,
                              check=False)


def setup(description):
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument('--brima', required=True)
    parser.add_argument('--regina', required=True)
    parser.add_argument('--lib', required=True)
    parser.add_argument('--shim', required=True)
    parser.add_argument('--thread-shim', required=True)
    parser.add_argument('--version', required=True)
    parser.add_argument('--scratch', required=True)
    parser.add_argument('--sanitized', action='store_true')
    parser.add_argument('--rexx-env', action='append', default=[])
    args = parser.parse_args()
    shutil.rmtree(args.scratch, ignore_errors=True)
    os.makedirs(args.scratch)
    os.chdir(args.scratch)
    return Env(args), Checker()


def fresh_folder(name):
    """An empty folder of its own for one case of a table, below the test's scratch folder."""
    path = os.path.abspath(os.path.join('cases', name))
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    return path


def listing(folder):
    """Every entry of a folder (hidden ones too: a temporary file left behind shows)."""
    return sorted(os.listdir(folder))


def write(name, data):
    with open(name, 'wb') as f:
        f.write(data)


def read(name):
    with open(name, 'rb') as f:
        return f.read()


def crc32(data):
    return zlib.crc32(data) & 0xFFFFFFFF


def crc_field(crc):
    """The header's CRC field: the digit pairs of the CRC's upper-case hexadecimal text with
    its leading zeros moved to the right."""
    digits = ('%X' % crc).ljust(8, '0')
    return bytes.fromhex(digits)


WORDS = ('ledger total report quarter summary north south east west units returns sales '
         'the of and a to in is for on that with as by month year').split()


def sample(kind, size, seed):
    """Deterministic sample data: text, random bytes, zeros, or text with binary runs."""
    rng = random.Random('%s/%d/%d' % (kind, size, seed))
    if kind == 'zeros':
        return bytes(size)
    if kind == 'random':
        return bytes(rng.getrandbits(8) for _ in range(size))
    out = bytearray()
    while len(out) < size:
        if kind == 'mixed' and rng.random() < 0.1:
            out += bytes(rng.getrandbits(8) for _ in range(rng.randint(1, 300)))
        else:
            line = ' '.join(rng.choice(WORDS) for _ in range(rng.randint(3, 14)))
            out += (line + '\n').encode()
    return bytes(out[:size])


def one_error_line(result):
    """True when standard error holds exactly one line, starting with "brima: "."""
    lines = result.stderr.decode(errors='replace').splitlines()
    return len(lines) == 1 and lines[0].startswith('brima: ')
