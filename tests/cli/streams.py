# SPDX-License-Identifier: MIT
"""brima with standard input and output: the same bytes as with named files, for pipes both
ways (which cannot be rewound) and for a standard output opened for appending, where the
header's CRC can only be filled through the spool; failures on standard output; closed
standard streams; and compressed data never written to or read from a terminal unless -f."""

import os
import pty
import subprocess
import threading

from harness import ERROR, one_error_line, read, sample, setup, write

env, check = setup(__doc__)

data = sample('mixed', 150000, 4)
write('data.bin', data)
variants = {'header': [], 'no header': ['-n'], 'binary 1024': ['-b', '-D', '1024']}
named = {}
for name, options in variants.items():
    out = name.replace(' ', '_') + '.cmp'
    env.brima(*options, '-o', out, 'data.bin')
    named[name] = read(out)

for name, options in variants.items():
    r = env.brima(*options, input=data)
    check.equal('compress %s from a pipe to a pipe' % name, (r.returncode, r.stdout),
                (0, named[name]))
    write('append.cmp', b'kept text\n')
    with open('append.cmp', 'ab') as out:
        r = env.brima(*options, '-c', 'data.bin', stdout=out)
    check.equal('compress %s appending to a file: earlier text kept, then the same bytes' % name,
                (r.returncode, read('append.cmp')), (0, b'kept text\n' + named[name]))
    r = env.brima('-d', *(['-n'] if '-n' in options else []), input=named[name])
    check.equal('decompress %s from a pipe to a pipe' % name, (r.returncode, r.stdout),
                (0, data))

# A pipeline both ways, through the shell.
r = subprocess.run(['sh', '-c', 'cat data.bin | "$0" | "$0" -d | cmp - data.bin', env.brima_path],
                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=False)
check.equal('cat | brima | brima -d gives the data back', (r.returncode, r.stderr), (0, b''))

# -v counts each file's own stream, not what standard output held before it: the share saved
# is the one of a named output, behind other data, appended to, and for each of two files.
saved = env.brima('-v', '-f', '-o', 'verbose.cmp', 'data.bin').stderr.split(b' -- ')[0]
for what, mode, files in (('behind other data', 'r+b', 1), ('appended to', 'ab', 1),
                          ('two files, behind other data', 'r+b', 2)):
    write('verbose-out', b'data that was there before\n' * 1000)
    with open('verbose-out', mode) as out:
        out.seek(0, os.SEEK_END)
        r = env.brima('-v', '-c', *['data.bin'] * files, stdout=out)
    check.equal('-v to standard output %s: the share of a named output' % what,
                (r.returncode, r.stderr.splitlines()), (0, [saved] * files))

# A pipe into a pipe needs the spool, in $TMPDIR; when it cannot be made the run fails before
# writing anything, and without the header no spool is needed.
missing_tmp = {'TMPDIR': os.path.join(os.getcwd(), 'no-such-folder')}
r = env.brima('-c', input=data, env_extra=missing_tmp)
check.equal('no room for the spool: status 1 and nothing written', (r.returncode, r.stdout),
            (ERROR, b''))
check.holds('no room for the spool: one message naming the folder',
            one_error_line(r) and b'spool in ' in r.stderr and b'no-such-folder' in r.stderr,
            r.stderr)
r = env.brima('-nc', input=data, env_extra=missing_tmp)
check.equal('no header needs no spool', (r.returncode, r.stdout), (0, named['no header']))
os.mkdir('tmp')
r = env.brima('-c', input=data, env_extra={'TMPDIR': os.path.abspath('tmp')})
check.equal('the spool is gone when the run is over', (r.returncode, os.listdir('tmp')), (0, []))

# Failures on standard output: a full disk, with and without the spool, and while restoring.
with open('/dev/full', 'wb') as full:
    for what, args in (('compress with header', ['-c', 'data.bin']),
                       ('compress without header', ['-nc', 'data.bin']),
                       ('decompress', ['-dc', 'header.cmp'])):
        r = env.brima(*args, stdout=full)
        check.holds('%s to a full standard output: status 1, its reason' % what,
                    r.returncode == ERROR and one_error_line(r)
                    and b'standard output: No space left on device' in r.stderr, r.stderr)

# A reader that goes away: brima stops (by the pipe signal or status 1) and never says 0.
reader = subprocess.Popen(['head', '-c', '10'], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
r = env.brima('-dc', 'header.cmp', stdout=reader.stdin)
reader.stdin.close()
reader.stdout.read()
reader.wait()
check.holds('decompress into a closed pipe does not report success', r.returncode != 0,
            r.returncode)

# A closed standard stream is refused, never written through or read as empty.
r = subprocess.run(['sh', '-c', '"$0" -c data.bin >&-', env.brima_path],
                   stderr=subprocess.PIPE, check=False)
check.holds('compress to a closed standard output: status 1, one message',
            r.returncode == ERROR and one_error_line(r) and b'Bad file descriptor' in r.stderr,
            r.stderr)
r = subprocess.run(['sh', '-c', '"$0" -d -o out.bin <&-', env.brima_path],
                   stderr=subprocess.PIPE, check=False)
check.holds('decompress from a closed standard input: status 1, nothing created',
            r.returncode == ERROR and one_error_line(r) and not os.path.exists('out.bin'),
            r.stderr)
r = subprocess.run(['sh', '-c', '"$0" -c data.bin header.cmp - >&- <&-', env.brima_path],
                   stderr=subprocess.PIPE, check=False)
check.holds('a file opened while the standard streams are closed is not taken for them',
            r.returncode == ERROR and b'standard output' in r.stderr, r.stderr)

# Appending to the very file that is read would never end: refused.
write('self.bin', data)
with open('self.bin', 'ab') as out:
    r = env.brima('-c', 'self.bin', stdout=out)
check.holds('standard output appending to the input is refused',
            r.returncode == ERROR and read('self.bin') == data and b'input file' in r.stderr,
            r.stderr)


def on_terminal(args, side):
    """Runs brima with standard output (side 'out') or input ('in') on a pseudo-terminal;
    returns the run and what the terminal received."""
    controller, terminal = pty.openpty()
    received = bytearray()

    def drain():
        while True:
            try:
                chunk = os.read(controller, 65536)
            except OSError:
                return
            if not chunk:
                return
            received.extend(chunk)

    reader = threading.Thread(target=drain)
    reader.start()
    if side == 'out':
        r = env.brima(*args, stdout=terminal)
    else:
        r = env.brima(*args, stdin=terminal)
    os.close(terminal)
    reader.join()
    os.close(controller)
    return r, bytes(received)


r, shown = on_terminal(['data.bin', '-c'], 'out')
check.holds('compressed data is not written to a terminal',
            r.returncode == ERROR and shown == b'' and b'terminal' in r.stderr, r.stderr)
r, shown = on_terminal(['-'], 'out')
check.holds('nor from standard input to a terminal', r.returncode == ERROR and shown == b'',
            r.stderr)
r, shown = on_terminal(['-d'], 'in')
check.holds('compressed data is not read from a terminal',
            r.returncode == ERROR and b'terminal' in r.stderr, r.stderr)
r, shown = on_terminal(['-dc', 'header.cmp'], 'out')
check.holds('restored data may go to a terminal', r.returncode == 0 and len(shown) > 0, r.stderr)
r, shown = on_terminal(['-fc', 'data.bin'], 'out')
check.holds('-f writes compressed data to a terminal', r.returncode == 0 and len(shown) > 0,
            r.stderr)

check.finish()
