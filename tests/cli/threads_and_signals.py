# SPDX-License-Identifier: MIT
"""Several files at once, and interruptions. With -T the files, standard output and every
message are exactly those of the same run without -T (refusals and failures among the files
included). Every signal that ends a process and can be caught (SIGTERM, SIGINT, SIGHUP,
SIGQUIT, SIGPIPE, SIGXFSZ, SIGALRM, SIGUSR1, ...) during a long compression, one file or
several at once, ends brima by that signal and leaves no temporary file, no output, and an
existing destination as it was; so do a real `ulimit -f` and a pipe whose reader goes away.
Long work is a named FIFO that is fed slowly."""

import os
import resource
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


def no_core_files():
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))


# Every signal that ends a process by default and can be caught from outside; the first ones
# with several files at once too.
SIGNALS = [(sig, (1, 3)) for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP,
                                     signal.SIGQUIT, signal.SIGPIPE, signal.SIGXFSZ)]
SIGNALS += [(sig, (1,)) for sig in (signal.SIGALRM, signal.SIGUSR1, signal.SIGUSR2,
                                    signal.SIGXCPU, signal.SIGVTALRM, signal.SIGPROF,
                                    signal.SIGIO, signal.SIGABRT, signal.SIGPWR,
                                    signal.SIGTRAP,
                                    signal.SIGRTMIN, signal.SIGRTMAX)]
for sig, counts in SIGNALS:
    for count in counts:
        what = '%s with %d file(s) at once' % (signal.Signals(sig).name, count)
        folder = fresh_folder('%d-%d' % (sig, count))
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
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                preexec_fn=no_core_files)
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

# The signals that a write itself brings: beyond `ulimit -f` (SIGXFSZ) and into a pipe whose
# reader is gone (SIGPIPE). The run ends by that signal, as by default, with nothing left.
folder = fresh_folder('write-signals')
write(os.path.join(folder, 'big'), DATA)
write(os.path.join(folder, 'big.cmp'), env.brima('-c', os.path.join(folder, 'big')).stdout)
for what, args, gone in (('compress', ['big'], 'big.cmp'), ('restore', ['-d', 'big.cmp'], 'big')):
    os.remove(os.path.join(folder, gone))
    r = subprocess.run(['sh', '-c', 'ulimit -f 64; exec "$0" "$@"', env.brima_path, *args],
                       cwd=folder, stderr=subprocess.PIPE, preexec_fn=no_core_files, check=False)
    check.equal(what + ' beyond ulimit -f: ended by SIGXFSZ, no output and no temporary file',
                (r.returncode, listing(folder)),
                (-signal.SIGXFSZ, [n for n in ('big', 'big.cmp') if n != gone]))
    env.brima(*args, cwd=folder)
proc = subprocess.Popen([env.brima_path, '-dc', 'big.cmp'], cwd=folder, stdout=subprocess.PIPE,
                        stderr=subprocess.PIPE)
proc.stdout.read(10)
proc.stdout.close()
err = proc.stderr.read()
proc.wait()
check.equal('restore into a pipe whose reader went away: ended by SIGPIPE, no message',
            (proc.returncode, err), (-signal.SIGPIPE, b''))

check.finish()
