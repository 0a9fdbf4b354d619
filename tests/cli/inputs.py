# SPDX-License-Identifier: MIT
"""What brima does with inputs that are not plain files, tried as gzip's own tests try them,
each case in a scratch folder of its own and each run bounded in time, so a run that blocks
fails instead of hanging: a FIFO without a writer, devices and a socket are skipped with
gzip's warning (exit 2, the other files done) and never opened, removed or written next to,
unless -f; with -c they are read. A symbolic link is skipped unless -f, a file with other hard
links is not removed by --rm unless -f, and -r goes into folders as gzip -r does. The folder
is compared whole after every run, so an output that should not exist or a removed source
shows. A file that another program truncates or extends while brima reads it (brima stopped
half-way meanwhile) gives a warning and keeps its source."""

import os
import random
import signal
import socket
import stat
import subprocess
import threading
import time

from harness import ERROR, OK, WARNING, fresh_folder, listing, read, sample, setup, write

env, check = setup(__doc__)

A = sample('text', 20000, 1)
B = sample('mixed', 9000, 2)
write('a', A)
write('b', B)
PACKED_A = env.brima('-c', 'a').stdout
PACKED_B = env.brima('-c', 'b').stdout
root = os.geteuid() == 0
SPECIAL = object()  # a FIFO, device, socket or link that must still be what it was


def run(args, folder, feed=None):
    """brima in `folder`, at most 30 seconds; `feed` (name, data) writes a FIFO meanwhile."""
    feeder = None
    if feed:
        def pour():
            with open(os.path.join(folder, feed[0]), 'wb') as fifo:
                fifo.write(feed[1])
        feeder = threading.Thread(target=pour, daemon=True)
        feeder.start()
    try:
        r = subprocess.run([env.brima_path, *args], cwd=folder, stdin=subprocess.DEVNULL,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30,
                           check=False)
        return r.returncode, r.stdout, r.stderr.decode(errors='replace')
    except subprocess.TimeoutExpired:
        return 'blocked', b'', ''
    finally:
        if feeder:
            feeder.join(5)


def make(folder, files):
    kinds = {}
    for name, content in files.items():
        path = os.path.join(folder, name)
        if isinstance(content, bytes):
            write(path, content)
        elif content == 'FIFO':
            os.mkfifo(path)
        elif content in ('NULL', 'ZERO'):
            os.mknod(path, stat.S_IFCHR | 0o666, os.makedev(1, 3 if content == 'NULL' else 5))
        elif content == 'SOCKET':
            s = socket.socket(socket.AF_UNIX)
            s.bind(path)
            s.close()
        elif content.startswith('->'):
            os.symlink(content[2:], path)
        elif content.startswith('=='):
            os.link(os.path.join(folder, content[2:]), path)
        elif content == 'DIR':
            os.makedirs(path)
        kinds[name] = os.lstat(path).st_mode
    return kinds


def case(name, args, files, status, after, err=(), out=b'', feed=None, needs_root=False):
    return dict(name=name, args=args, files=files, status=status, after=after, err=err,
                out=out, feed=feed, needs_root=needs_root)


NOT_REGULAR = 'is not a directory or a regular file - ignored'
cases = [
    # Special files: looked at, not opened.
    case('a FIFO between two files is skipped, the others done', ['f1', 'fifo', 'f2'],
         {'f1': A, 'fifo': 'FIFO', 'f2': B}, WARNING,
         {'f1': A, 'f1.cmp': PACKED_A, 'fifo': SPECIAL, 'f2': B, 'f2.cmp': PACKED_B},
         err=['fifo ' + NOT_REGULAR]),
    case('a FIFO is not restored either', ['-d', 'fifo.cmp'], {'fifo.cmp': 'FIFO'}, WARNING,
         {'fifo.cmp': SPECIAL}, err=['fifo.cmp ' + NOT_REGULAR]),
    case('a character device with --rm: skipped, never removed', ['--rm', 'mynull'],
         {'mynull': 'NULL'}, WARNING, {'mynull': SPECIAL}, err=['mynull ' + NOT_REGULAR],
         needs_root=True),
    case('an endless device is skipped, not read for ever', ['myzero'], {'myzero': 'ZERO'},
         WARNING, {'myzero': SPECIAL}, err=['myzero ' + NOT_REGULAR], needs_root=True),
    case('a socket is skipped', ['sock'], {'sock': 'SOCKET'}, WARNING, {'sock': SPECIAL},
         err=['sock ' + NOT_REGULAR]),
    case('-f reads a FIFO, and --rm keeps it', ['-f', '--rm', 'fifo'], {'fifo': 'FIFO'}, OK,
         {'fifo': SPECIAL, 'fifo.cmp': PACKED_A}, feed=('fifo', A)),
    case('-c reads a FIFO', ['-c', 'fifo'], {'fifo': 'FIFO'}, OK, {'fifo': SPECIAL},
         out=PACKED_A, feed=('fifo', A)),

    # Links.
    case('a symbolic link is skipped', ['link'], {'a.txt': A, 'link': '->a.txt'}, WARNING,
         {'a.txt': A, 'link': SPECIAL}, err=['link is a symbolic link -- ignored']),
    case('-f follows a symbolic link; --rm removes the link, not the file', ['-f', '--rm', 'link'],
         {'a.txt': A, 'link': '->a.txt'}, OK, {'a.txt': A, 'link.cmp': PACKED_A}),
    case('-c reads through a symbolic link', ['-c', 'link'], {'a.txt': A, 'link': '->a.txt'},
         OK, {'a.txt': A, 'link': SPECIAL}, out=PACKED_A),
    case('a link to a folder is skipped even with -f', ['-f', '-r', 'link'],
         {'sub': 'DIR', 'sub/a.txt': A, 'link': '->sub'}, WARNING,
         {'sub': 'DIR', 'sub/a.txt': A, 'link': SPECIAL}, err=['link is a directory -- ignored']),
    case('--rm keeps a file with another hard link', ['--rm', 'a.txt'],
         {'a.txt': A, 'other': '==a.txt'}, WARNING, {'a.txt': A, 'other': A},
         err=['a.txt has 1 other link -- unchanged']),
    case('--rm keeps a restored file\'s source with two other links', ['-d', '--rm', 'a.cmp'],
         {'a.cmp': PACKED_A, 'x': '==a.cmp', 'y': '==a.cmp'}, WARNING,
         {'a.cmp': PACKED_A, 'x': PACKED_A, 'y': PACKED_A},
         err=['a.cmp has 2 other links -- unchanged']),
    case('-f --rm removes the one name of a hard-linked file', ['-f', '--rm', 'a.txt'],
         {'a.txt': A, 'other': '==a.txt'}, OK, {'a.txt.cmp': PACKED_A, 'other': A}),
    case('without --rm other hard links do not matter', ['a.txt'],
         {'a.txt': A, 'other': '==a.txt'}, OK, {'a.txt': A, 'a.txt.cmp': PACKED_A, 'other': A}),

    # Folders, and -r.
    case('a folder is a warning', ['d'], {'d': 'DIR'}, WARNING, {'d': 'DIR'},
         err=['d is a directory -- ignored']),
    case('-r compresses every file below, skipping names with the suffix', ['-r', '--rm', 'd'],
         {'d': 'DIR', 'd/a': A, 'd/sub/deeper': 'DIR', 'd/sub/deeper/b': B, 'd/old.cmp': A},
         OK, {'d': 'DIR', 'd/a.cmp': PACKED_A, 'd/sub/deeper/b.cmp': PACKED_B,
              'd/old.cmp': A}),
    case('-dr restores only the names with the suffix', ['-dr', '--rm', 'd'],
         {'d': 'DIR', 'd/a.cmp': PACKED_A, 'd/sub': 'DIR', 'd/sub/b.cmp': PACKED_B, 'd/c': A},
         OK, {'d': 'DIR', 'd/a': A, 'd/sub/b': B, 'd/c': A}),
    case('-r skips links and special files below as it does operands', ['-r', 'd'],
         {'d': 'DIR', 'd/a': A, 'd/link': '->a', 'd/fifo': 'FIFO'}, WARNING,
         {'d': 'DIR', 'd/a': A, 'd/a.cmp': PACKED_A, 'd/link': SPECIAL, 'd/fifo': SPECIAL},
         err=['d/link is a symbolic link -- ignored', 'd/fifo ' + NOT_REGULAR]),
    case('-r -T 3: the same files', ['-r', '-T', '3', 'd'],
         {'d': 'DIR', 'd/a': A, 'd/b': B, 'd/sub/c': 'DIR', 'd/sub/c/e': A}, OK,
         {'d': 'DIR', 'd/a': A, 'd/a.cmp': PACKED_A, 'd/b': B, 'd/b.cmp': PACKED_B,
          'd/sub/c/e': A, 'd/sub/c/e.cmp': PACKED_A}),
]


def tree(folder):
    """Every path below the folder, folders included, with its lstat mode."""
    found = {}
    for base, dirs, files in os.walk(folder):
        for name in dirs + files:
            path = os.path.join(base, name)
            found[os.path.relpath(path, folder)] = os.lstat(path).st_mode
    return found


for c in cases:
    if c['needs_root'] and not root:
        print('skip %s: making a device needs root' % c['name'])
        continue
    folder = fresh_folder(c['name'].replace(' ', '_').replace('/', '_')[:60])
    kinds = make(folder, c['files'])
    status, out, err = run(c['args'], folder, c['feed'])
    what = c['name']
    check.equal(what + ': exit status', status, c['status'])
    check.equal(what + ': standard output', out, c['out'])
    check.holds(what + ': messages say ' + ', '.join(c['err']) if c['err'] else what +
                ': no messages', all(w in err for w in c['err']) and (err == '') == (not c['err']),
                err)
    found = tree(folder)
    expected = set(c['after'])
    for name in c['after']:
        parent = os.path.dirname(name)
        while parent:
            expected.add(parent)
            parent = os.path.dirname(parent)
    check.equal(what + ': the folder holds exactly', sorted(found), sorted(expected))
    good = True
    for name, want in c['after'].items():
        path = os.path.join(folder, name)
        if name not in found:
            good = False
        elif want is SPECIAL:
            good = good and found[name] == kinds[name]
        elif want == 'DIR':
            good = good and stat.S_ISDIR(found[name])
        else:
            good = good and stat.S_ISREG(found[name]) and read(path) == want
    check.holds(what + ': each file as expected', good)


# A size that changes while the file is read.
BIG = random.Random(5).randbytes(24 * 1024 * 1024)
for what, change in (('truncated', lambda f: os.truncate(f, len(BIG) // 2)),
                     ('extended', lambda f: open(f, 'ab').write(b'more data\n'))):
    folder = fresh_folder('size-' + what)
    source = os.path.join(folder, 'big')
    write(source, BIG)
    proc = subprocess.Popen([env.brima_path, '-T1', '--rm', 'big'], cwd=folder,
                            stderr=subprocess.PIPE)
    deadline = time.time() + 20
    while not [n for n in listing(folder) if n.startswith('.')] and time.time() < deadline:
        time.sleep(0.001)
    proc.send_signal(signal.SIGSTOP)
    midway = proc.poll() is None and [n for n in listing(folder) if n.startswith('.')]
    change(source)
    proc.send_signal(signal.SIGCONT)
    err = proc.stderr.read()
    proc.wait()
    check.holds(what + ' while read: brima was stopped half-way', midway)
    check.equal(what + ' while read: a warning, the source kept beside the output',
                (proc.returncode, listing(folder)), (WARNING, ['big', 'big.cmp']))
    check.holds(what + ' while read: the message says so',
                b'big: file size changed while compressing' in err, err)

check.finish()
