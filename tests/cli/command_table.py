# SPDX-License-Identifier: MIT
"""brima as a gzip user types it: one table of cases, each run through the real command in a
folder of its own that holds only the files the case starts with. A case gives the command
line (and standard input), the exit status (gzip's: 0, 1 error, 2 warning), what standard
output holds, the words its messages must have (none at all when it has no words), and the
complete contents of the folder afterwards, so a temporary file left behind, an output that
should not exist or a destination changed by a failed run is caught."""

import os
import stat

from harness import ERROR, OK, WARNING, crc32, fresh_folder, listing, read, sample, setup, write

env, check = setup(__doc__)

A = sample('text', 20000, 1)
B = sample('mixed', 9000, 2)
OLD = b'an older file that must survive\n'

# The compressed forms, made once by the command itself (rexx_identity.py shows that they are
# PKCompressFile's bytes).
os.makedirs('fixtures')
write('fixtures/a', A)
write('fixtures/b', B)
PACKED_A = env.brima('-c', 'fixtures/a').stdout
PACKED_B = env.brima('-c', 'fixtures/b').stdout
STREAM_A = env.brima('-n', '-c', 'fixtures/a').stdout
STREAM_B = env.brima('-n', '-c', 'fixtures/b').stdout
check.holds('fixtures made', PACKED_A[:8] == bytes.fromhex('0000000C00000009')
            and STREAM_A[:2] == b'\x01\x06' and PACKED_A[12:] == STREAM_A)

flipped = bytearray(PACKED_A)
flipped[len(flipped) // 2] ^= 0x10
DAMAGED = bytes(flipped)
TRUNCATED = PACKED_A[:len(PACKED_A) // 2]
ANY = object()   # the file exists; its content is not checked


def case(name, args, status, after, files=None, input=None, out=b'', err=(), program=None,
         env_extra=None):
    return dict(name=name, args=args, status=status, after=after, files=files or {},
                input=input, out=out, err=err, program=program, env_extra=env_extra)


unbrima = os.path.join(os.path.dirname(env.brima_path), 'unbrima')
brimacat = os.path.join(os.path.dirname(env.brima_path), 'brimacat')

cases = [
    # Suffixes and what is kept.
    case('compress FILE to FILE.cmp, keeping FILE', ['a.txt'], OK,
         {'a.txt': A, 'a.txt.cmp': PACKED_A}, {'a.txt': A}),
    case('compress with another suffix', ['-S', '.brm', 'a.txt'], OK,
         {'a.txt': A, 'a.txt.brm': PACKED_A}, {'a.txt': A}),
    case('a file that already has the suffix is left alone (warning)', ['a.cmp'], WARNING,
         {'a.cmp': A}, {'a.cmp': A}, err=['a.cmp', 'suffix']),
    case('--rm removes the source once the output is complete', ['--rm', 'a.txt'], OK,
         {'a.txt.cmp': PACKED_A}, {'a.txt': A}),
    case('-k after --rm keeps the source', ['--rm', '-k', 'a.txt'], OK,
         {'a.txt': A, 'a.txt.cmp': PACKED_A}, {'a.txt': A}),
    case('decompress FILE.cmp to FILE, keeping FILE.cmp', ['-d', 'a.txt.cmp'], OK,
         {'a.txt': A, 'a.txt.cmp': PACKED_A}, {'a.txt.cmp': PACKED_A}),
    case('decompress with another suffix', ['-d', '-S', '.brm', 'a.brm'], OK,
         {'a': A, 'a.brm': PACKED_A}, {'a.brm': PACKED_A}),
    case('decompress a name without the suffix: warning, nothing written', ['-d', 'a.bin'],
         WARNING, {'a.bin': PACKED_A}, {'a.bin': PACKED_A}, err=['a.bin', '-o']),
    case('decompress with -o names the output', ['-d', '-o', 'restored', 'a.bin'], OK,
         {'a.bin': PACKED_A, 'restored': A}, {'a.bin': PACKED_A}),
    case('unbrima restores', ['a.txt.cmp'], OK, {'a.txt': A, 'a.txt.cmp': PACKED_A},
         {'a.txt.cmp': PACKED_A}, program=unbrima),
    case('--rm after a restore removes the compressed file', ['-d', '--rm', 'a.txt.cmp'], OK,
         {'a.txt': A}, {'a.txt.cmp': PACKED_A}),

    # Refusals: an existing output is never overwritten without -f; the others go on.
    case('an existing output is refused and kept', ['a.txt'], ERROR,
         {'a.txt': A, 'a.txt.cmp': OLD}, {'a.txt': A, 'a.txt.cmp': OLD},
         err=['a.txt.cmp', 'already exists']),
    case('a refused file does not stop the others', ['a.txt', 'b.txt'], ERROR,
         {'a.txt': A, 'a.txt.cmp': OLD, 'b.txt': B, 'b.txt.cmp': PACKED_B},
         {'a.txt': A, 'a.txt.cmp': OLD, 'b.txt': B}, err=['a.txt.cmp', 'already exists']),
    case('-f overwrites', ['-f', 'a.txt'], OK, {'a.txt': A, 'a.txt.cmp': PACKED_A},
         {'a.txt': A, 'a.txt.cmp': OLD}),
    case('decompress refuses an existing output', ['-d', 'a.txt.cmp'], ERROR,
         {'a.txt': OLD, 'a.txt.cmp': PACKED_A}, {'a.txt': OLD, 'a.txt.cmp': PACKED_A},
         err=['already exists']),
    case('the input is never its own output, even with -f', ['-f', '-o', 'a.txt', 'a.txt'],
         ERROR, {'a.txt': A}, {'a.txt': A}, err=['input file']),
    case('nor under another name', ['-df', '-o', 'link', 'a.txt.cmp'], ERROR,
         {'a.txt.cmp': PACKED_A, 'link': 'LINK'}, {'a.txt.cmp': PACKED_A, 'link': PACKED_A},
         err=['input file']),
    case('a missing file: its name and the reason, the others done', ['gone.txt', 'a.txt'],
         ERROR, {'a.txt': A, 'a.txt.cmp': PACKED_A}, {'a.txt': A},
         err=['gone.txt: No such file or directory']),
    case('a folder is not compressed: a warning', ['sub', 'a.txt'], WARNING,
         {'sub': 'DIR', 'a.txt': A, 'a.txt.cmp': PACKED_A}, {'sub': 'DIR', 'a.txt': A},
         err=['sub is a directory -- ignored']),

    # Standard streams.
    case('-c writes to standard output and keeps the file', ['-c', 'a.txt'], OK, {'a.txt': A},
         {'a.txt': A}, out=PACKED_A),
    case('no FILE: standard input to standard output', [], OK, {}, input=A, out=PACKED_A),
    case('FILE - is standard input', ['-'], OK, {}, input=A, out=PACKED_A),
    case('-dc bundled, from standard input', ['-dc'], OK, {}, input=PACKED_A, out=A),
    case('-c for several files writes them one after the other', ['-c', 'a.txt', 'b.txt'], OK,
         {'a.txt': A, 'b.txt': B}, {'a.txt': A, 'b.txt': B}, out=PACKED_A + PACKED_B),
    case('-o from standard input', ['-o', 'x.cmp'], OK, {'x.cmp': PACKED_A}, input=A),
    case('-- ends the options', ['--', '-x.txt'], OK, {'-x.txt': A, '-x.txt.cmp': PACKED_A},
         {'-x.txt': A}),

    # Test and list.
    case('-t checks and writes nothing', ['-t', 'a.cmp'], OK, {'a.cmp': PACKED_A},
         {'a.cmp': PACKED_A}),
    case('-tv says OK', ['-tv', 'a.cmp'], OK, {'a.cmp': PACKED_A}, {'a.cmp': PACKED_A},
         err=['a.cmp: OK']),
    case('-t finds damage', ['-t', 'bad.cmp'], ERROR, {'bad.cmp': DAMAGED},
         {'bad.cmp': DAMAGED}, err=['bad.cmp', 'damaged']),
    case('-t of a file that is no archive', ['-t', 'a.txt'], ERROR, {'a.txt': A}, {'a.txt': A},
         err=['a.txt', 'not a compressed stream']),
    case('-l lists sizes, CRC, mode, dictionary and name', ['-l', 'a.cmp'], OK,
         {'a.cmp': PACKED_A}, {'a.cmp': PACKED_A},
         out=lambda o: o.splitlines()[0].split() == [b'compressed', b'original', b'saved',
                                                     b'crc', b'mode', b'dict', b'name']
         and o.splitlines()[1].split()[:2] == [str(len(PACKED_A)).encode(),
                                               str(len(A)).encode()]
         and o.splitlines()[1].split()[3:] == [('%08x' % crc32(A)).encode(), b'text',
                                               b'4096', b'a']),
    case('-l of a file that is no archive: the error alone, no titles', ['-l', 'a.txt'], ERROR,
         {'a.txt': A}, {'a.txt': A}, err=['a.txt', 'not a compressed stream']),
    case('-l titles come with the first line listed', ['-l', 'a.txt', 'b.txt.cmp'], ERROR,
         {'a.txt': A, 'b.txt.cmp': PACKED_B}, {'a.txt': A, 'b.txt.cmp': PACKED_B},
         out=lambda o: len(o.splitlines()) == 2 and o.split()[0] == b'compressed'
         and o.splitlines()[1].split()[-1] == b'b.txt', err=['a.txt']),
    case('-l of a name without the suffix lists it as it is', ['-lq', 'packed'], OK,
         {'packed': PACKED_A}, {'packed': PACKED_A},
         out=lambda o: o.split()[-1] == b'packed'),
    case('-lq lists without the titles', ['-lq', 'a.cmp', 'a.cmp'], OK, {'a.cmp': PACKED_A},
         {'a.cmp': PACKED_A}, out=lambda o: len(o.splitlines()) == 2),

    # Nothing lost: damaged and non-archive inputs, a full disk.
    case('a damaged file restores nothing and keeps the old output', ['-df', 'a.cmp'], ERROR,
         {'a.cmp': DAMAGED, 'a': OLD}, {'a.cmp': DAMAGED, 'a': OLD}, err=['a.cmp', 'damaged']),
    case('a file that is no archive restores nothing', ['-df', 'notes.cmp'], ERROR,
         {'notes.cmp': A, 'notes': OLD}, {'notes.cmp': A, 'notes': OLD},
         err=['notes.cmp', 'not a compressed stream']),
    case('a truncated file restores nothing', ['-d', 'a.cmp'], ERROR, {'a.cmp': TRUNCATED},
         {'a.cmp': TRUNCATED}, err=['a.cmp']),
    case('an empty file restores nothing', ['-d', 'e.cmp'], ERROR, {'e.cmp': b''},
         {'e.cmp': b''}, err=['e.cmp']),
    case('damaged data to standard output has gone out; status 1 says so', ['-dc', 'a.cmp'],
         ERROR, {'a.cmp': DAMAGED}, {'a.cmp': DAMAGED}, out=lambda o: len(o) > len(A) // 2,
         err=['damaged']),
    case('a full disk: its reason, no file left', ['-f', '-o', '/dev/full', 'a.txt'], ERROR,
         {'a.txt': A}, {'a.txt': A}, err=['/dev/full: No space left on device']),
    case('a full disk when restoring', ['-df', '-o', '/dev/full', 'a.cmp'], ERROR,
         {'a.cmp': PACKED_A}, {'a.cmp': PACKED_A}, err=['/dev/full: No space left on device']),
    case('a device as the output is refused without -f', ['-o', '/dev/null', 'a.txt'], ERROR,
         {'a.txt': A}, {'a.txt': A}, err=['/dev/null: already exists']),
    case('a FIFO as the output is refused without -f, not opened', ['a.txt'], ERROR,
         {'a.txt': A, 'a.txt.cmp': 'FIFO'}, {'a.txt': A, 'a.txt.cmp': 'FIFO'},
         err=['a.txt.cmp: already exists']),
    case('a link to a device as the output is refused without -f', ['-d', 'a.cmp'], ERROR,
         {'a.cmp': PACKED_A, 'a': 'NULLLINK'}, {'a.cmp': PACKED_A, 'a': 'NULLLINK'},
         err=['already exists']),
    case('-f writes into a device in place', ['-f', '-o', '/dev/null', 'a.txt'], OK,
         {'a.txt': A}, {'a.txt': A}),
    case('a folder that cannot be written', ['-o', 'ro/a.cmp', 'a.txt'], ERROR,
         {'a.txt': A, 'ro': 'READONLY'}, {'a.txt': A, 'ro': 'DIR'}, err=['ro/a.cmp']),

    # Members and trailing garbage.
    case('concatenated members are all restored', ['-dc', 'ab.cmp'], OK,
         {'ab.cmp': PACKED_A + PACKED_B}, {'ab.cmp': PACKED_A + PACKED_B}, out=A + B),
    case('concatenated members without headers', ['-dnc', 'ab.cmp'], OK,
         {'ab.cmp': STREAM_A + STREAM_B}, {'ab.cmp': STREAM_A + STREAM_B}, out=A + B),
    case('trailing garbage: data kept, warning', ['-d', 'g.cmp'], WARNING,
         {'g.cmp': PACKED_A + b'garbage\n', 'g': A}, {'g.cmp': PACKED_A + b'garbage\n'},
         err=['g.cmp', 'trailing garbage ignored']),
    case('trailing garbage after a member, quietly', ['-dqc', 'g.cmp'], WARNING,
         {'g.cmp': PACKED_A + PACKED_B + b'\0\0x'}, {'g.cmp': PACKED_A + PACKED_B + b'\0\0x'},
         out=A + B),
    case('NUL padding after the last member is no garbage', ['-d', 'p.cmp'], OK,
         {'p.cmp': PACKED_A + bytes(10240), 'p': A}, {'p.cmp': PACKED_A + bytes(10240)}),
    case('NUL padding after members without headers', ['-dnc', 'p.cmp'], OK,
         {'p.cmp': STREAM_A + STREAM_B + bytes(3)}, {'p.cmp': STREAM_A + STREAM_B + bytes(3)},
         out=A + B),

    # What gzip users type.
    case('-d NAME restores NAME.cmp when NAME does not exist', ['-d', 'a.txt'], OK,
         {'a.txt': A, 'a.txt.cmp': PACKED_A}, {'a.txt.cmp': PACKED_A}),
    case('-t NAME tests NAME.cmp', ['-tv', 'a.txt'], OK, {'a.txt.cmp': PACKED_A},
         {'a.txt.cmp': PACKED_A}, err=['a.txt.cmp: OK']),
    case('-cdf copies a file that is no compressed stream', ['-cdf', 'a.txt', 'b.cmp'], OK,
         {'a.txt': A, 'b.cmp': PACKED_B}, {'a.txt': A, 'b.cmp': PACKED_B}, out=A + B),
    case('-cdf copies standard input that is no compressed stream', ['-cdf'], OK, {},
         input=b'plain', out=b'plain'),
    case('-cd without -f still refuses it', ['-cd', 'a.txt'], ERROR, {'a.txt': A},
         {'a.txt': A}, err=['a.txt', 'not a compressed stream']),
    case('brimacat restores to standard output', ['a.cmp'], OK, {'a.cmp': PACKED_A},
         {'a.cmp': PACKED_A}, out=A, program=brimacat),
    case('-l of members totals them', ['-lq', 'ab.cmp'], OK,
         {'ab.cmp': PACKED_A + PACKED_B}, {'ab.cmp': PACKED_A + PACKED_B},
         out=lambda o: o.split()[:2] == [str(len(PACKED_A) + len(PACKED_B)).encode(),
                                         str(len(A) + len(B)).encode()]),

    # Usage errors: what is wrong, the pointer to --help, nothing opened or written.
    case('a bad dictionary size writes nothing', ['-D', '3000', 'a.txt'], ERROR, {'a.txt': A},
         {'a.txt': A}, err=['3000', "Try 'brima --help'"]),
    case('a bad value after a good file writes nothing', ['a.txt', '-T', 'many'], ERROR,
         {'a.txt': A}, {'a.txt': A}, err=['many', "Try 'brima --help'"]),
    case('-o with two files', ['-o', 'x', 'a.txt', 'b.txt'], ERROR,
         {'a.txt': A, 'b.txt': B}, {'a.txt': A, 'b.txt': B}, err=['-o', "Try 'brima --help'"]),
    case('an unknown option', ['--fastest', 'a.txt'], ERROR, {'a.txt': A}, {'a.txt': A},
         err=['--fastest', "Try 'brima --help'"]),
    case('-r with -o: a folder has no one output', ['-r', '-o', 'x', 'sub'], ERROR,
         {'sub': 'DIR'}, {'sub': 'DIR'}, err=['-o', '-r', "Try 'brima --help'"]),
]
if env.sanitized:
    print('skip the no-memory cases: a preloaded allocator cannot come before the sanitizer')
else:
    no_memory = {'LD_PRELOAD': env.shim}
    cases += [
        case('no memory for compressing: nothing left', ['a.txt'], ERROR, {'a.txt': A},
             {'a.txt': A}, err=['a.txt', 'out of memory'], env_extra=no_memory),
        case('no memory for restoring: the old output kept', ['-df', 'a.cmp'], ERROR,
             {'a.cmp': PACKED_A, 'a': OLD}, {'a.cmp': PACKED_A, 'a': OLD},
             err=['a.cmp', 'out of memory'], env_extra=no_memory),
    ]


def prepare(folder, files):
    for name, content in files.items():
        path = os.path.join(folder, name)
        if content == 'DIR':
            os.mkdir(path)
        elif content == 'FIFO':
            os.mkfifo(path)
        elif content == 'NULLLINK':
            os.symlink('/dev/null', path)
        else:
            write(path, content)
    if 'link' in files:
        os.remove(os.path.join(folder, 'link'))
        os.link(os.path.join(folder, 'a.txt.cmp'), os.path.join(folder, 'link'))
    if 'ro' in files:
        os.chmod(os.path.join(folder, 'ro'), 0o555)


def content_holds(path, want):
    if want in ('DIR', 'READONLY'):
        return os.path.isdir(path)
    if want == 'FIFO':
        return stat.S_ISFIFO(os.lstat(path).st_mode)
    if want == 'NULLLINK':
        return os.readlink(path) == '/dev/null'
    if want == 'LINK' or want is ANY:
        return os.path.isfile(path)
    return read(path) == want


running_as_root = os.geteuid() == 0
for c in cases:
    if 'ro' in c['files'] and running_as_root:
        print('skip %s: root writes into a read-only folder' % c['name'])
        continue
    folder = fresh_folder(c['name'].replace(' ', '_').replace('/', '_')[:60])
    prepare(folder, c['files'])
    r = env.brima(*c['args'], input=c['input'], cwd=folder, program=c['program'],
                  env_extra=c['env_extra'])
    what = c['name']
    check.equal(what + ': exit status', r.returncode, c['status'])
    out = c['out']
    if callable(out):
        check.holds(what + ': standard output', out(r.stdout), r.stdout)
    else:
        check.holds(what + ': standard output', r.stdout == out, r.stdout[:200])
    lines = r.stderr.decode(errors='replace').splitlines()
    if c['err']:
        check.holds(what + ': messages say ' + ', '.join(c['err']),
                    all(w in r.stderr.decode(errors='replace') for w in c['err'])
                    and all(line.startswith(('brima: ', 'Try ')) for line in lines), r.stderr)
    else:
        check.equal(what + ': no messages', r.stderr, b'')
    after = c['after']
    check.equal(what + ': the folder holds exactly', listing(folder), sorted(after))
    check.holds(what + ': each file as expected',
                all(os.path.lexists(os.path.join(folder, n)) and
                    content_holds(os.path.join(folder, n), want) for n, want in after.items()))
    if 'ro' in c['files']:
        os.chmod(os.path.join(folder, 'ro'), 0o755)

check.finish()
