"""brima's exit statuses, one case for every result the REXX functions have (0, the engine's 1
to 4, 20 source, 21 destination, 22 no memory, 30 CRC mismatch): each failure writes exactly
one line to standard error naming what failed, and leaves the files as the REXX function
would (nothing created when the source is missing, the input untouched when OUT is IN)."""

import os
import pty

from harness import one_error_line, read, sample, setup, write

env, check = setup(__doc__)

data = sample('text', 20000, 3)
write('data.txt', data)
env.brima('compress', 'data.txt', 'good.cmp')
env.brima('compress', '-n', 'data.txt', 'nohdr.cmp')
good, stream = read('good.cmp'), read('nohdr.cmp')
write('empty.txt', b'')
env.brima('compress', 'empty.txt', 'empty.cmp')
write('badmode.cmp', b'\x02' + stream[1:])
write('baddict.cmp', stream[:1] + b'\x07' + stream[2:])
write('truncated.cmp', stream[:len(stream) // 2])
flipped = bytearray(good)
flipped[9] ^= 0x01
write('flipped.cmp', bytes(flipped))
os.link('data.txt', 'data-link.txt')
no_memory = {'LD_PRELOAD': env.shim}


def absent(name):
    return lambda: not os.path.exists(name)


def holds_bytes(name, want):
    return lambda: os.path.exists(name) and read(name) == want


# (what, arguments, exit status, text in the message, check of the files afterwards,
#  extra environment)
cases = [
    ('compress succeeds', ['compress', 'data.txt', 'c0.out'], 0, None,
     holds_bytes('c0.out', good), None),
    ('compress: unsupported dictionary size creates no destination',
     ['compress', '-d', '1000', 'data.txt', 'c1.out'], 1, 'dictionary size 1000',
     absent('c1.out'), None),
    ('compress: unsupported dictionary size without header creates no destination',
     ['compress', '-n', '-d', '0', 'data.txt', 'c1n.out'], 1, 'dictionary size 0',
     absent('c1n.out'), None),
    ('compress: missing source creates no destination',
     ['compress', 'missing.txt', 'c20.out'], 20, 'missing.txt', absent('c20.out'), None),
    ('compress: a directory as source is refused before the destination is created',
     ['compress', '.', 'c20d.out'], 20, 'Is a directory', absent('c20d.out'), None),
    ('compress: a read error is a source failure, not success',
     ['compress', '/proc/self/mem', 'c20r.out'], 20, '/proc/self/mem', None, None),
    ('compress: destination folder missing',
     ['compress', 'data.txt', 'nowhere/c21.out'], 21, 'nowhere/c21.out', None, None),
    ('compress: a full disk is a destination failure',
     ['compress', 'data.txt', '/dev/full'], 21, '/dev/full', None, None),
    ('compress: the same name as output leaves the input whole',
     ['compress', 'data.txt', 'data.txt'], 21, 'source file', holds_bytes('data.txt', data),
     None),
    ('compress: another name of the input leaves the input whole',
     ['compress', 'data.txt', 'data-link.txt'], 21, 'source file',
     holds_bytes('data.txt', data), None),
    ('decompress succeeds', ['decompress', 'good.cmp', 'd0.out'], 0, None,
     holds_bytes('d0.out', data), None),
    ('decompress: bad dictionary-size byte', ['decompress', '-n', 'baddict.cmp', 'd1.out'], 1,
     'baddict.cmp', absent('d1.out'), None),
    ('decompress: a header read as a stream', ['decompress', '-n', 'good.cmp', 'd1h.out'], 1,
     'good.cmp', absent('d1h.out'), None),
    ('decompress: bad mode byte', ['decompress', '-n', 'badmode.cmp', 'd2.out'], 2,
     'badmode.cmp', None, None),
    ('decompress: the stream of an empty file restores an empty file',
     ['decompress', 'empty.cmp', 'd3.out'], 0, None, holds_bytes('d3.out', b''), None),
    ('decompress: truncated stream', ['decompress', '-n', 'truncated.cmp', 'd4.out'], 4,
     'truncated', None, None),
    ('decompress: missing source creates no destination',
     ['decompress', 'missing.cmp', 'd20.out'], 20, 'missing.cmp', absent('d20.out'), None),
    ('decompress: a read error is a source failure, not success',
     ['decompress', '-n', '/proc/self/mem', 'd20r.out'], 20, '/proc/self/mem', None, None),
    ('decompress: destination folder missing',
     ['decompress', 'good.cmp', 'nowhere/d21.out'], 21, 'nowhere/d21.out', None, None),
    ('decompress: a full disk is a destination failure',
     ['decompress', 'good.cmp', '/dev/full'], 21, '/dev/full', None, None),
    ('decompress: the input as output leaves it whole',
     ['decompress', 'good.cmp', 'good.cmp'], 21, 'source file', holds_bytes('good.cmp', good),
     None),
    ('decompress: CRC mismatch keeps the restored data',
     ['decompress', 'flipped.cmp', 'd30.out'], 30, 'CRC mismatch', holds_bytes('d30.out', data),
     None),
]
if env.sanitized:
    print('skip the no-memory cases: a preloaded allocator cannot come before the sanitizer')
else:
    cases += [
        ('compress: no work area', ['compress', 'data.txt', 'c22.out'], 22, 'out of memory',
         absent('c22.out'), no_memory),
        ('decompress: no work area', ['decompress', 'good.cmp', 'd22.out'], 22,
         'out of memory', absent('d22.out'), no_memory),
    ]

for what, args, status, message, files_ok, extra in cases:
    r = env.brima(*args, env_extra=extra)
    check.equal(what + ': exit status', r.returncode, status)
    if status == 0:
        check.equal(what + ': quiet', (r.stdout, r.stderr), (b'', b''))
    else:
        check.holds(what + ': one message line', one_error_line(r), r.stderr)
        check.holds(what + ': the message names the fault', message.encode() in r.stderr,
                    r.stderr)
    if files_ok is not None:
        check.holds(what + ': files as expected', files_ok())

# The mismatch message shows both CRC texts.
r = env.brima('decompress', 'flipped.cmp', 'd30b.out')
field = good[8:12].hex().upper()
changed = bytes(flipped[8:12]).hex().upper()
check.holds('CRC mismatch message shows both CRC texts',
            field.encode() in r.stderr and changed.encode() in r.stderr, r.stderr)

# Compressed data is not written to a terminal; nothing is written there at all.
controller, terminal = pty.openpty()
r = env.brima('compress', 'data.txt', '-', stdout=terminal)
os.close(terminal)
os.set_blocking(controller, False)
try:
    shown = os.read(controller, 4096)
except (BlockingIOError, OSError):
    shown = b''
os.close(controller)
check.equal('compress to a terminal is refused', r.returncode, 21)
check.holds('compress to a terminal says why', b'terminal' in r.stderr, r.stderr)
check.equal('compress to a terminal writes nothing to it', shown, b'')

check.finish()
