# SPDX-License-Identifier: MIT
"""What brima keeps of a file and how it shows names. An output gets its source's owner and
group (where the process may set them), permission bits and modification time, both ways (a
private file stays private); an output from standard input gets what a new file gets under
the umask. Names in --crc and -l lines are escaped as sha256sum escapes them (checked against
sha256sum itself), so a name cannot forge a line, and every other control character (C0, and
C1 as UTF-8 or as raw bytes in a name that is not UTF-8) is escaped too; in messages a name
with blanks, quotes or control characters is quoted as the shell would take it, so no control
character reaches the terminal and every message is one line."""

import os
import re
import subprocess

from harness import fresh_folder, read, sample, setup, write

env, check = setup(__doc__)
# What must never reach a terminal raw: C0 controls, DEL, C1 controls as UTF-8 or as raw bytes
# (the raw bytes 0x80-0x9F only where they do not continue a UTF-8 sequence).
CONTROL_BYTES = re.compile(rb'[\x00-\x1f\x7f]|\xc2[\x80-\x9f]|(?<![\xc2-\xf4])[\x80-\x9f]')
data = sample('text', 30000, 5)

# Modes and times, compressing and restoring.
for mode in (0o600, 0o640, 0o755, 0o444):
    folder = fresh_folder('mode-%o' % mode)
    path = os.path.join(folder, 'f.txt')
    write(path, data)
    os.chmod(path, mode)
    os.utime(path, ns=(1_500_000_000_123_456_789, 1_600_000_000_987_654_321))
    r = env.brima('f.txt', cwd=folder)
    packed = os.stat(path + '.cmp')
    check.equal('mode %o: compressed file has the mode and time' % mode,
                (r.returncode, packed.st_mode & 0o7777, packed.st_mtime_ns),
                (0, mode, 1_600_000_000_987_654_321))
    os.remove(path)
    r = env.brima('-d', 'f.txt.cmp', cwd=folder)
    restored = os.stat(path)
    check.equal('mode %o: restored file has them again' % mode,
                (r.returncode, restored.st_mode & 0o7777, restored.st_mtime_ns, read(path)),
                (0, mode, 1_600_000_000_987_654_321, data))

# Owner and group, both ways: kept by root; a user who may not set them still gets the file.
NOBODY = 65534
if os.geteuid() != 0:
    print('skip owner and group: only root may give a file to another user')
else:
    folder = fresh_folder('owner')
    path = os.path.join(folder, 'f.txt')
    write(path, data)
    os.chown(path, NOBODY, NOBODY)
    os.chmod(path, 0o640)
    r = env.brima('f.txt', cwd=folder)
    packed = os.stat(path + '.cmp')
    check.equal('a file of another user: the compressed file has its owner, group and mode',
                (r.returncode, packed.st_uid, packed.st_gid, packed.st_mode & 0o7777),
                (0, NOBODY, NOBODY, 0o640))
    os.remove(path)
    r = env.brima('-d', 'f.txt.cmp', cwd=folder)
    restored = os.stat(path)
    check.equal('a file of another user: the restored file has them again',
                (r.returncode, restored.st_uid, restored.st_gid, restored.st_mode & 0o7777),
                (0, NOBODY, NOBODY, 0o640))
    # As that user, a source of a group the user is not in: the owner is the user's own and
    # nothing fails.
    os.remove(path + '.cmp')
    os.chown(path, NOBODY, 0)
    os.chown(folder, NOBODY, NOBODY)

    def as_nobody():
        os.setgroups([])
        os.setgid(NOBODY)
        os.setuid(NOBODY)

    r = subprocess.run([env.brima_path, 'f.txt'], cwd=folder, stderr=subprocess.PIPE,
                       preexec_fn=as_nobody, check=False)
    packed = os.stat(path + '.cmp')
    check.equal('a group the user may not give: the file is written, under the user\'s group',
                (r.returncode, r.stderr, packed.st_uid, packed.st_gid), (0, b'', NOBODY, NOBODY))

folder = fresh_folder('from-stdin')
r = subprocess.run(['sh', '-c', 'umask 027; "$0" -o out.cmp', env.brima_path], input=data,
                   cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=False)
check.equal('from standard input: the mode a new file gets under the umask',
            (r.returncode, os.stat(os.path.join(folder, 'out.cmp')).st_mode & 0o777),
            (0, 0o640))

# Escaped names in listings, the way sha256sum writes them.
folder = fresh_folder('names')
names = ['plain.txt', 'a\nb', 'back\\slash', 'car\rriage', "it's here"]
for name in names:
    write(os.path.join(folder, name), data[:1000])
ours = env.brima('--crc', *names, cwd=folder)
theirs = subprocess.run(['sha256sum', '--'] + names, cwd=folder, stdout=subprocess.PIPE,
                        check=False)
check.equal('--crc: one line per file', (ours.returncode, len(ours.stdout.splitlines())),
            (0, len(names)))


def without_digest(line):
    """A checksum line without its digest: the escape mark and the name part."""
    marked = line.startswith(b'\\')
    return marked, line.split(b'  ', 1)[1]


check.equal('--crc escapes names as sha256sum does',
            [without_digest(x) for x in ours.stdout.splitlines()],
            [without_digest(x) for x in theirs.stdout.splitlines()])
forged = 'x\n00000000  forged'
write(os.path.join(folder, forged), b'')
r = env.brima('--crc', forged, cwd=folder)
check.equal('a name cannot forge a second line', r.stdout, b'\\00000000  x\\n00000000  forged\n')

# Control characters that sha256sum leaves raw are escaped too, on the line they belong to: a
# tab, an escape character, a C1 control in a UTF-8 name and the raw byte 0x9B in a name that
# is not UTF-8 (a terminal in an 8-bit character set acts on it).
controls = [('tab\there', b'tab\\there'), ('esc\x1b[31m', b'esc\\033[31m'),
            ('c1\u009b31m', b'c1\\302\\23331m'), (os.fsdecode(b'raw\x9b31m'), b'raw\\23331m'),
            ('caf\u00e9 \u20ac', 'caf\u00e9 \u20ac'.encode())]
for name, _ in controls:
    write(os.path.join(folder, name), b'')
r = env.brima('--crc', *[n for n, _ in controls], cwd=folder)
check.equal('--crc escapes every control character, and marks only those lines',
            [(x[:1], x.split(b'  ', 1)[1]) for x in r.stdout.splitlines()],
            [(b'\\' if b'\\' in shown else b'0', shown) for _, shown in controls])
check.holds('--crc lines hold no control byte',
            not CONTROL_BYTES.search(r.stdout.replace(b'\n', b'')), r.stdout)
for name, _ in controls:
    env.brima(name, cwd=folder)
r = env.brima('-lq', *[n + '.cmp' for n, _ in controls], cwd=folder)
check.equal('-l escapes them as --crc does',
            [x.rsplit(b'  ', 1)[1] for x in r.stdout.splitlines()], [s for _, s in controls])
check.holds('-l lines hold no control byte',
            not CONTROL_BYTES.search(r.stdout.replace(b'\n', b'')), r.stdout)

for name in names:
    env.brima(name, cwd=folder)
listed = env.brima('-lq', *[n + '.cmp' for n in names], cwd=folder)
check.equal('-l escapes the restored names as --crc does',
            [(x.startswith(b'\\'), x.rsplit(b'  ', 1)[1]) for x in listed.stdout.splitlines()],
            [without_digest(x) for x in theirs.stdout.splitlines()])

# Quoted names in messages.
cases = [
    ('a blank', 'no such file', b"'no such file'"),
    ('a newline', 'line\nbreak', b"'line'$'\\n''break'"),
    ('an escape character', 'esc\x1b[31mred', b"'esc'$'\\033''[31mred'"),
    ('a quote', "it's gone", b"'it'\\''s gone'"),
    ('plain characters', 'plain-name_1.txt', b'brima: plain-name_1.txt: '),
    ('a C1 control in UTF-8', 'c1\u009b31m.txt', b"'c1'$'\\302\\233''31m.txt'"),
    ('the raw byte 0x9B, not UTF-8', os.fsdecode(b'c1\x9b31m.txt'), b"'c1'$'\\233''31m.txt'"),
    ('a tab', 'a\tb', b"'a'$'\\t''b'"),
]
for what, name, shown in cases:
    r = env.brima(name, cwd=folder)
    check.holds('a name with %s is quoted in the message' % what,
                r.returncode == 1 and len(r.stderr.splitlines()) == 1 and shown in r.stderr
                and not CONTROL_BYTES.search(r.stderr.rstrip(b'\n')), r.stderr)

# The notes of -v and the usage errors too.
write(os.path.join(folder, os.fsdecode(b'v\x9b31m.txt')), data[:100])
r = env.brima('-v', '--', os.fsdecode(b'v\x9b31m.txt'), cwd=folder)
check.holds('-v names a file with a C1 byte quoted',
            r.returncode == 0 and b"'v'$'\\233''31m.txt'" in r.stderr
            and not CONTROL_BYTES.search(r.stderr.replace(b'\n', b'')), r.stderr)
r = env.brima('--\x1b[31m', cwd=folder)
check.holds('an unknown option with an escape character is quoted',
            r.returncode == 1 and b"'--'$'\\033''[31m'" in r.stderr
            and not CONTROL_BYTES.search(r.stderr.replace(b'\n', b'')), r.stderr)

check.finish()
