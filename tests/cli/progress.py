# SPDX-License-Identifier: MIT
"""brima's progress line on a terminal's standard error: it appears once a file has taken a
second, is redrawn in place with the bytes done and the speed, fits the terminal's width (80
and 40 columns), and is wiped when the file is done, so nothing of it stays on the screen.
It never appears with -q, when standard error is not a terminal, or when the data comes from
standard input or goes to standard output. Long work is made by feeding a named FIFO slowly
(read with -f), so the test does not depend on the machine's speed."""

import fcntl
import os
import pty
import signal
import struct
import subprocess
import termios
import threading
import time

from harness import read, sample, setup

env, check = setup(__doc__)
DATA = sample('mixed', 3 * 1024 * 1024, 9)
FEED_SECONDS = 2.5
WIPE_TAIL = b'\r'


def feed_slowly(path, data, seconds):
    """Writes data into the FIFO in pieces spread over `seconds`, until the reader goes."""
    pieces = 25
    step = len(data) // pieces + 1
    try:
        with open(path, 'wb') as fifo:
            for i in range(0, len(data), step):
                fifo.write(data[i:i + step])
                fifo.flush()
                time.sleep(seconds / pieces)
    except BrokenPipeError:
        return  # the reader was stopped on purpose


def run(args, columns=80, fifo=None, stdout=subprocess.DEVNULL, stderr_terminal=True,
        stdin=subprocess.DEVNULL):
    """Runs brima with standard error on a pseudo-terminal of the given width (or a pipe);
    returns (status, what standard error received)."""
    feeder = None
    if fifo is not None:
        os.mkfifo(fifo)
        feeder = threading.Thread(target=feed_slowly, args=(fifo, DATA, FEED_SECONDS))
        feeder.start()
    if not stderr_terminal:
        r = subprocess.run([env.brima_path] + args, stdin=stdin, stdout=stdout,
                           stderr=subprocess.PIPE, check=False)
        if feeder:
            feeder.join()
            os.remove(fifo)
        return r.returncode, r.stderr
    controller, terminal = pty.openpty()
    fcntl.ioctl(terminal, termios.TIOCSWINSZ, struct.pack('HHHH', 24, columns, 0, 0))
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
    proc = subprocess.Popen([env.brima_path] + args, stdin=stdin, stdout=stdout,
                            stderr=terminal)
    os.close(terminal)
    proc.wait()
    reader.join()
    os.close(controller)
    if feeder:
        feeder.join()
        os.remove(fifo)
    return proc.returncode, bytes(received)


def drawn_lines(shown):
    """The lines drawn over each other, without the final wipe."""
    return [part for part in shown.split(b'\r') if part.strip()]


for columns in (80, 40):
    status, shown = run(['-f', '-o', 'slow.cmp', 'slow.fifo'], columns=columns, fifo='slow.fifo')
    lines = drawn_lines(shown)
    check.equal('%d columns: status' % columns, status, 0)
    check.holds('%d columns: a line was drawn, with the name and the bytes done' % columns,
                len(lines) >= 2 and all(line.startswith(b'brima: slow.fifo') for line in lines)
                and b'M' in lines[-1], shown[-300:])
    check.holds('%d columns: every line fits' % columns,
                all(len(line.rstrip()) < columns for line in lines), [len(x) for x in lines])
    check.holds('%d columns: the line is wiped at the end' % columns,
                shown.endswith(WIPE_TAIL) and not shown.rstrip(b'\r ').endswith(b'\n')
                and shown[shown.rfind(b'\r', 0, len(shown) - 1) + 1:-1].strip() == b'',
                shown[-120:])
    r = env.brima('-dc', 'slow.cmp')
    check.holds('%d columns: the data came through' % columns, r.stdout == DATA)
    os.remove('slow.cmp')
check.holds('80 columns show the speed', any(b'/s' in line for line in
                                             drawn_lines(run(['-f', '-o', 'x.cmp', 'x.fifo'],
                                                             fifo='x.fifo')[1])))
os.remove('x.cmp')

# Restoring shows one as well.
packed = env.brima('-c', '-b', '-', input=DATA).stdout
with open('keep.cmp', 'wb') as f:
    f.write(packed)


os.mkfifo('r.fifo')
feeder = threading.Thread(target=feed_slowly, args=('r.fifo', packed, FEED_SECONDS))
feeder.start()
controller, terminal = pty.openpty()
received = bytearray()
proc = subprocess.Popen([env.brima_path, '-df', '-o', 'r.out', 'r.fifo'], stdout=subprocess.DEVNULL,
                        stderr=terminal)
os.close(terminal)
while True:
    try:
        chunk = os.read(controller, 4096)
    except OSError:
        break
    if not chunk:
        break
    received.extend(chunk)
proc.wait()
feeder.join()
os.close(controller)
check.holds('restoring slowly shows a line', len(drawn_lines(bytes(received))) >= 1
            and proc.returncode == 0 and read('r.out') == DATA, bytes(received)[-200:])

# A signal while the line is shown: the line is wiped before brima ends.
os.mkfifo('sig.fifo')
feeder = threading.Thread(target=feed_slowly, args=('sig.fifo', DATA, FEED_SECONDS))
feeder.start()
controller, terminal = pty.openpty()
received = bytearray()
proc = subprocess.Popen([env.brima_path, '-f', '-o', 'sig.cmp', 'sig.fifo'], stdout=subprocess.DEVNULL,
                        stderr=terminal)
os.close(terminal)
signalled = False
while True:
    try:
        chunk = os.read(controller, 4096)
    except OSError:
        break
    if not chunk:
        break
    received.extend(chunk)
    if not signalled and b'brima: sig.fifo' in received:
        proc.send_signal(signal.SIGTERM)
        signalled = True
proc.wait()
feeder.join()
os.close(controller)
check.holds('a signal wipes the line before brima ends',
            signalled and proc.returncode == -signal.SIGTERM
            and bytes(received).endswith(b'\r') and bytes(received)[-2:-1] == b' '
            and not os.path.exists('sig.cmp'), bytes(received)[-100:])

# None when quiet, when standard error is not a terminal, or with standard streams.
status, shown = run(['-qf', '-o', 'q.cmp', 'q.fifo'], fifo='q.fifo')
check.equal('-q shows nothing', (status, shown), (0, b''))
status, shown = run(['-f', '-o', 'p.cmp', 'p.fifo'], fifo='p.fifo', stderr_terminal=False)
check.equal('standard error in a pipe shows nothing', (status, shown), (0, b''))
status, shown = run(['-c', 'c.fifo'], fifo='c.fifo')
check.equal('to standard output shows nothing', (status, shown), (0, b''))
with open('small.txt', 'wb') as f:
    f.write(DATA[:4096])
status, shown = run(['-o', 'small.cmp', 'small.txt'])
check.equal('short work shows nothing', (status, shown), (0, b''))

check.finish()
