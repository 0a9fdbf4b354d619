"""brima's progress line: shown on a terminal's standard error for a regular input of more than
64 MiB (crc, compress and decompress, which counts the compressed input), rewritten in place
up to 100% and ended with a newline; never shown at exactly 64 MiB, for a pipe of unknown
length, or when standard error is not a terminal."""

import os
import pty
import subprocess
import threading

from harness import crc32, read, setup

env, check = setup(__doc__)
LIMIT = 64 * 1024 * 1024


def with_terminal_stderr(args, stdin=None):
    """Runs brima with standard error on a pseudo-terminal; returns (status, stdout, what the
    terminal received)."""
    controller, terminal = pty.openpty()
    received = bytearray()

    def drain():
        while True:
            try:
                chunk = os.read(controller, 4096)
            except OSError:
                return
            if not chunk:
                return
            received.extend(chunk)

    reader = threading.Thread(target=drain)
    reader.start()
    proc = subprocess.Popen([env.brima_path] + args, stdin=stdin, stdout=subprocess.PIPE,
                            stderr=terminal)
    os.close(terminal)
    out, _ = proc.communicate()
    reader.join()
    os.close(controller)
    return proc.returncode, out, bytes(received)


def sparse(name, size):
    with open(name, 'wb') as f:
        f.truncate(size)


sparse('big.bin', LIMIT + 1)
sparse('limit.bin', LIMIT)
big_crc = '%08x' % crc32(read('big.bin'))

status, out, shown = with_terminal_stderr(['crc', 'big.bin'])
check.equal('crc over the limit: result', (status, out), (0, (big_crc + '  big.bin\n').encode()))
check.holds('crc over the limit: progress rewritten in place up to 100%',
            shown.startswith(b'\rbrima: reading big.bin') and b'  0%' in shown
            and shown.endswith(b'100%\r\n'), shown[-200:])
check.holds('crc over the limit: one update per percent at most',
            shown.count(b'\r') <= 101 + 1, shown.count(b'\r'))

status, out, shown = with_terminal_stderr(['compress', 'big.bin', 'big.cmp'])
check.equal('compress over the limit: status', status, 0)
check.holds('compress over the limit: progress to 100%',
            shown.startswith(b'\rbrima: compressing big.bin') and shown.endswith(b'100%\r\n'),
            shown[-200:])

# The compressed file is small: restoring it shows nothing, and the data comes back.
status, out, shown = with_terminal_stderr(['decompress', 'big.cmp', 'big.out'])
check.equal('decompress of a small input: status and no progress', (status, shown), (0, b''))
check.holds('decompress of a small input: data restored', read('big.out') == read('big.bin'))

# Random data hardly shrinks, so its compressed form is over the limit as well.
with open('random.bin', 'wb') as f:
    f.write(os.urandom(LIMIT + 4096))
r = env.brima('compress', '-b', 'random.bin', 'random.cmp')
check.holds('random data compresses to more than the limit',
            r.returncode == 0 and os.path.getsize('random.cmp') > LIMIT)
status, out, shown = with_terminal_stderr(['decompress', 'random.cmp', 'random.out'])
check.equal('decompress over the limit: status', status, 0)
check.holds('decompress over the limit: progress to 100%',
            shown.startswith(b'\rbrima: decompressing random.cmp') and shown.endswith(b'100%\r\n'),
            shown[-200:])
check.holds('decompress over the limit: data restored', read('random.out') == read('random.bin'))
for name in ('random.bin', 'random.cmp', 'random.out'):
    os.remove(name)

status, out, shown = with_terminal_stderr(['crc', 'limit.bin'])
check.equal('exactly 64 MiB shows nothing', (status, shown), (0, b''))

feeder = subprocess.Popen(['cat', 'big.bin'], stdout=subprocess.PIPE)
status, out, shown = with_terminal_stderr(['crc', '-'], stdin=feeder.stdout)
feeder.stdout.close()
feeder.wait()
check.equal('a pipe of unknown length shows nothing', (status, out, shown),
            (0, (big_crc + '  -\n').encode(), b''))

r = env.brima('crc', 'big.bin')
check.equal('stderr not a terminal shows nothing', (r.returncode, r.stderr), (0, b''))

# The large files are not kept in the build tree.
for name in ('big.bin', 'big.cmp', 'big.out', 'limit.bin'):
    os.remove(name)

check.finish()
