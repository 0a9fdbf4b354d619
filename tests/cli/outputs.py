"""Where brima's results go, tried as gzip's and zstd's own tests try it: an output name that
another program takes while brima runs is kept and the result refused (without -f), for a
compressed and a restored file, through standard input fed by hand and through a run stopped
half-way while a second program writes the name."""

import os
import random
import signal
import subprocess
import time

from harness import ERROR, OK, fresh_folder, listing, read, sample, setup, write

env, check = setup(__doc__)

DATA = sample('mixed', 200000, 7)
write('data.bin', DATA)
PACKED = env.brima('-c', 'data.bin').stdout
OTHER = b"another program's file\n"


def temporary_files(folder):
    return [n for n in listing(folder) if n.startswith('.')]


def wait_for(condition, seconds=20):
    deadline = time.time() + seconds
    while not condition() and time.time() < deadline:
        time.sleep(0.001)
    return condition()


# Standard input fed by hand: brima has created its temporary file and read half of the input
# when the name is taken.
for what, args, content in (('compress', [], DATA), ('restore', ['-d'], PACKED)):
    folder = fresh_folder('appears-' + what)
    proc = subprocess.Popen([env.brima_path, *args, '-o', 'out'], cwd=folder,
                            stdin=subprocess.PIPE, stderr=subprocess.PIPE)
    proc.stdin.write(content[:len(content) // 2])
    proc.stdin.flush()
    started = wait_for(lambda: temporary_files(folder))
    write(os.path.join(folder, 'out'), OTHER)
    proc.stdin.write(content[len(content) // 2:])
    proc.stdin.close()
    err = proc.stderr.read()
    proc.wait()
    check.holds(what + ': the temporary file existed while it ran', started)
    check.equal(what + ': an output that appeared meanwhile is kept, the result refused',
                (proc.returncode, read(os.path.join(folder, 'out')), listing(folder)),
                (ERROR, OTHER, ['out']))
    check.holds(what + ': the message says it exists and was not overwritten',
                b'out: already exists; not overwritten' in err, err)
    # With -f the result replaces what appeared.
    os.remove(os.path.join(folder, 'out'))
    r = env.brima(*args, '-f', '-o', 'out', input=content, cwd=folder)
    check.equal(what + ' with -f: written', (r.returncode, listing(folder)), (OK, ['out']))


def stopped_midway(args, folder, meanwhile):
    """Runs brima, stops it while its temporary file exists, runs `meanwhile` and lets it go
    on; returns its status and standard error."""
    proc = subprocess.Popen([env.brima_path, *args], cwd=folder, stderr=subprocess.PIPE)
    seen = wait_for(lambda: temporary_files(folder) or proc.poll() is not None)
    proc.send_signal(signal.SIGSTOP)
    midway = seen and proc.poll() is None and temporary_files(folder)
    meanwhile()
    proc.send_signal(signal.SIGCONT)
    err = proc.stderr.read()
    proc.wait()
    return midway, proc.returncode, err


# Two runs on one output name, each told to remove its source (the case that lost a file):
# the one that finds the name taken keeps its source.
BIG = random.Random(3).randbytes(24 * 1024 * 1024)
folder = fresh_folder('two-runs')
write(os.path.join(folder, 'one'), b'the first file\n')
write(os.path.join(folder, 'two'), BIG)


def first_run():
    r = env.brima('--rm', '-o', 'out.cmp', 'one', cwd=folder)
    check.equal('the first run completes meanwhile', r.returncode, OK)


midway, status, err = stopped_midway(['-T1', '--rm', '-o', 'out.cmp', 'two'], folder, first_run)
check.holds('two runs: the second was stopped half-way', midway)
check.equal('two runs: the second is refused and keeps its source, the first result stays',
            (status, listing(folder), os.path.exists(os.path.join(folder, 'two'))
             and read(os.path.join(folder, 'two')) == BIG),
            (ERROR, ['out.cmp', 'two'], True))
check.holds('two runs: the refusal is said', b'already exists; not overwritten' in err, err)
r = env.brima('-dc', 'out.cmp', cwd=folder)
check.equal('two runs: out.cmp holds the first file', r.stdout, b'the first file\n')

check.finish()
