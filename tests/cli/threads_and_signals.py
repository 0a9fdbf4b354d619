"""Several files at once, and interruptions. With -T the files, standard output and every
message are exactly those of the same run without -T (refusals and failures among the files
included). SIGTERM, SIGINT or SIGHUP during a long compression, one file or several at once,
ends brima by that signal and leaves no temporary file, no output, and an existing
destination as it was. Long work is a named FIFO that is fed slowly."""

import os
import signal
import subprocess
import threading
import time

from harness import fresh_folder, listing, read, sample, setup, write

env, check = setup(__doc__)

# -T against the sequential run, for every action.
inputs = {'t%d.txt' % i: sample(kind, size, i) for i, (kind, size) in enumerate(
    [('text', 70000), ('random', 40000), ('zeros', 90000), ('mixed', 123457), ('text', 1),
     ('text', 0), ('mixed', 300000), ('text', 5000)])}
line = sorted(inputs) + ['missing.txt']


def make(folder):
    for name, content in inputs.items():
        write(os.path.join(folder, name), content)
    write(os.path.join(folder, 't3.txt.cmp'), b'existing, refused\n')


def folder_contents(folder):
    return {name: read(os.path.join(folder, name)) for name in listing(folder)}


runs = [('compress', ['-v'], line), ('crc', ['--crc'], line)]
sequential = fresh_folder('sequential')
threaded = fresh_folder('threaded')
for folder in (sequential, threaded):
    make(folder)
for what, options, files in runs:
    one = env.brima(*options, *files, cwd=sequential)
    many = env.brima('-T', '4', *options, *files, cwd=threaded)
    check.equal('-T %s: status, output and messages as without -T' % what,
                (many.returncode, many.stdout, many.stderr),
                (one.returncode, one.stdout, one.stderr))
    check.holds('-T %s: messages in the order of the files' % what,
                one.stderr.find(b't3.txt.cmp') < one.stderr.find(b'missing.txt'), one.stderr)
check.equal('-T compress: the same files', folder_contents(threaded), folder_contents(sequential))
packed = sorted(n for n in listing(sequential) if n.endswith('.cmp') and n != 't3.txt.cmp')
for what, options in (('test', ['-tv']), ('list', ['-l']), ('restore', ['-dcv'])):
    one = env.brima(*options, *packed, cwd=sequential)
    many = env.brima('-T', '3', *options, *packed, cwd=threaded)
    check.equal('-T %s: as without -T' % what, (many.returncode, many.stdout, many.stderr),
                (one.returncode, one.stdout, one.stderr))
    check.equal('-T %s: status 0' % what, one.returncode, 0)

# Interruptions.
DATA = sample('mixed', 2 * 1024 * 1024, 11)


def feed(path, stop):
    """Feeds the FIFO a piece at a time until told to stop (or the reader is gone)."""
    try:
        with open(path, 'wb') as fifo:
            for i in range(0, len(DATA), 65536):
                if stop.is_set():
                    return
                fifo.write(DATA[i:i + 65536])
                fifo.flush()
                time.sleep(0.05)
    except (BrokenPipeError, OSError):
        return


def temporary_files(folder):
    return [n for n in listing(folder) if n.startswith('.')]


for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
    for count in (1, 3):
        what = '%s with %d file(s) at once' % (sig.name, count)
        folder = fresh_folder('%s-%d' % (sig.name, count))
        fifos = ['slow%d' % i for i in range(count)]
        for name in fifos:
            os.mkfifo(os.path.join(folder, name))
            write(os.path.join(folder, name + '.cmp'), b'the old destination\n')
        stop = threading.Event()
        feeders = [threading.Thread(target=feed, args=(os.path.join(folder, n), stop))
                   for n in fifos]
        for f in feeders:
            f.start()
        proc = subprocess.Popen([env.brima_path, '-f', '-T', str(count)] + fifos, cwd=folder,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        deadline = time.time() + 20
        while len(temporary_files(folder)) < count and time.time() < deadline:
            time.sleep(0.02)
        started = len(temporary_files(folder))
        time.sleep(0.2)
        proc.send_signal(sig)
        proc.wait()
        stop.set()
        for f in feeders:
            f.join()
        check.equal(what + ': the temporary files existed while it ran', started, count)
        check.equal(what + ': ended by the signal', proc.returncode, -sig)
        check.equal(what + ': no temporary file left', temporary_files(folder), [])
        check.holds(what + ': old destinations as they were',
                    all(read(os.path.join(folder, n + '.cmp')) == b'the old destination\n'
                        for n in fifos))

check.finish()
