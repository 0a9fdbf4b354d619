# SPDX-License-Identifier: MIT
"""Where brima's results go, tried as gzip's and zstd's own tests try it: an output name that
another program takes while brima runs is kept and the result refused (without -f), for a
compressed and a restored file, through standard input fed by hand and through a run stopped
half-way while a second program writes the name. Names of standard output (-o -, /dev/stdout,
/dev/fd/N) are the open descriptor, written as it is and never replaced. A stream with its CRC
header comes out whole and right on every kind of output: a pipe, a regular file at any
offset, a file opened for appending, fed by a regular file or a pipe; only a pipe into a pipe
uses the spool, and a spool that fills names itself."""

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


# Standard output under its other names, and another open descriptor. /dev/stdout is tried
# only in a mount namespace of its own with a /dev of its own: a brima that renames over it
# would replace the machine's /dev/stdout (as root).
PRIVATE_DEV = ('mount -t tmpfs tmpfs /dev && ln -s /proc/self/fd /dev/fd && '
               'ln -s /proc/self/fd/1 /dev/stdout && "$@"; status=$?; '
               'test -L /dev/stdout || exit 99; exit $status')


def with_private_dev(args, **kwargs):
    return subprocess.run(['unshare', '-m', 'sh', '-c', PRIVATE_DEV, 'sh', env.brima_path,
                           *args], stderr=subprocess.PIPE, check=False, **kwargs)


folder = fresh_folder('descriptors')
private_dev = with_private_dev(['-V'], stdout=subprocess.DEVNULL).returncode == 0
for name in ('-', '/dev/stdout', '/dev/fd/1'):
    if name == '/dev/stdout' and not private_dev:
        print('skip -o /dev/stdout: no mount namespace with a /dev of its own here')
        continue
    run = with_private_dev if name == '/dev/stdout' else (
        lambda args, **kwargs: subprocess.run([env.brima_path, *args], stderr=subprocess.PIPE,
                                              check=False, **kwargs))
    r = run(['-f', '-o', name, 'data.bin'], stdout=subprocess.PIPE)
    check.equal('-f -o %s is standard output' % name, (r.returncode, r.stdout), (OK, PACKED))
    with open(os.path.join(folder, 'stdout.cmp'), 'wb') as out:
        r = run(['-f', '-o', name, 'data.bin'], stdout=out)
    check.equal('-f -o %s into a file: written in it, nothing renamed over the name' % name,
                (r.returncode, read(os.path.join(folder, 'stdout.cmp')), listing(folder)),
                (OK, PACKED, ['stdout.cmp']))
r = subprocess.run(['sh', '-c', '"$0" -f -o /dev/fd/3 data.bin 3>"$1"', env.brima_path,
                    os.path.join(folder, 'three.cmp')], stderr=subprocess.PIPE, check=False)
check.equal('-o /dev/fd/3 writes into descriptor 3',
            (r.returncode, read(os.path.join(folder, 'three.cmp')), listing(folder)),
            (OK, PACKED, ['stdout.cmp', 'three.cmp']))

# The CRC header on outputs that cannot seek, or where it is not at the file's start.
pipe_in = dict(input=DATA)
file_in = ['data.bin']
for what, source in (('from a pipe', pipe_in), ('from a file', file_in)):
    args = source if isinstance(source, list) else []
    extra = {} if isinstance(source, list) else source
    r = subprocess.run([env.brima_path, '-c', *args], stdout=subprocess.PIPE,
                       stderr=subprocess.PIPE, check=False, **extra)
    check.equal('%s into a pipe: the header holds the CRC' % what, (r.returncode, r.stdout),
                (OK, PACKED))
    for mode, kept in (('r+b', b'kept'), ('ab', b'kept')):
        path = os.path.join(folder, 'at-offset.cmp')
        write(path, b'kept')
        with open(path, mode) as out:
            out.seek(4)
            r = subprocess.run([env.brima_path, '-c', *args], stdout=out,
                               stderr=subprocess.PIPE, check=False, **extra)
        check.equal('%s into a file %s at offset 4: the bytes before kept, the header right'
                    % (what, 'opened for appending' if mode == 'ab' else 'written at it'),
                    (r.returncode, read(path)), (OK, kept + PACKED))

# Only a pipe into a pipe goes through the spool: $TMPDIR without room fails nothing else.
missing_tmp = {'TMPDIR': os.path.join(folder, 'no-such-folder')}
r = env.brima('-c', 'data.bin', env_extra=missing_tmp)
check.equal('a file into a pipe needs no spool', (r.returncode, r.stdout), (OK, PACKED))
with open(os.path.join(folder, 'direct.cmp'), 'wb') as out:
    r = subprocess.run([env.brima_path, '-c'], input=DATA, stdout=out, stderr=subprocess.PIPE,
                       env=dict(os.environ, **missing_tmp), check=False)
check.equal('a pipe into a regular file needs no spool',
            (r.returncode, read(os.path.join(folder, 'direct.cmp'))), (OK, PACKED))

# A spool that fills: a small file system of its own for $TMPDIR, in a mount namespace of its
# own so that nothing outside the test sees it.
small = os.path.join(folder, 'small')
os.mkdir(small)
probe = subprocess.run(['unshare', '-m', 'sh', '-c', 'mount -t tmpfs -o size=64k tmpfs "$0"',
                        small], stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=False)
if probe.returncode != 0:
    print('skip the full spool: no mount namespace with a tmpfs here (%s)' % probe.stderr)
else:
    r = subprocess.run(['unshare', '-m', 'sh', '-c',
                        'mount -t tmpfs -o size=64k tmpfs "$1" && TMPDIR="$1" "$0" -c | wc -c',
                        env.brima_path, small], input=DATA, stdout=subprocess.PIPE,
                       stderr=subprocess.PIPE, check=False)
    check.holds('a full spool: nothing on standard output, the message names the spool',
                r.stdout.strip() == b'0' and b'brima: spool in ' in r.stderr
                and b'No space left on device' in r.stderr and b'standard output' not in r.stderr,
                r.stderr)

check.finish()
