"""brima crc: one "crc32  name" line per file with eight lower-case digits (leading zeros
kept), the CRC-32 that zlib computes, standard input when no file or "-" is named, and a file
that cannot be read reported on standard error while the others are still done (status 20)."""

import os

from harness import crc32, one_error_line, read, sample, setup, write

env, check = setup(__doc__)

# Known values: the check value, the empty input, and a CRC with leading zero digits.
known = [('digits.txt', b'123456789', 'cbf43926'),
         ('empty.txt', b'', '00000000'),
         ('low.txt', b'crc48', '003fac87')]
for name, content, crc in known:
    write(name, content)
    r = env.brima('crc', name)
    check.equal('crc of %s' % name, (r.returncode, r.stdout, r.stderr),
                (0, ('%s  %s\n' % (crc, name)).encode(), b''))

# Larger files of every kind agree with zlib, in the order named.
names = []
for kind, size in (('text', 70000), ('random', 300001), ('zeros', 4096), ('mixed', 123457)):
    name = '%s-%d.bin' % (kind, size)
    write(name, sample(kind, size, 5))
    names.append(name)
r = env.brima('crc', *names)
want = ''.join('%08x  %s\n' % (crc32(read(n)), n) for n in names)
check.equal('several files in order', (r.returncode, r.stdout.decode()), (0, want))

# Standard input, with no operand and with "-"; "-" twice reads it once, then finds it empty.
r = env.brima('crc', input=b'123456789')
check.equal('no operand reads stdin', r.stdout, b'cbf43926  -\n')
r = env.brima('crc', '-', 'digits.txt', '-', input=b'crc48')
check.equal('stdin among files', r.stdout,
            b'003fac87  -\ncbf43926  digits.txt\n00000000  -\n')

# A missing file and a folder between good ones: error lines, the rest printed, status 20.
r = env.brima('crc', 'digits.txt', 'missing.txt', 'low.txt')
check.equal('missing file: status 20', r.returncode, 20)
check.equal('missing file: the other files are done', r.stdout,
            b'cbf43926  digits.txt\n003fac87  low.txt\n')
check.holds('missing file: one message naming it',
            one_error_line(r) and b'missing.txt' in r.stderr, r.stderr)
os.mkdir('folder')
r = env.brima('crc', 'folder', 'digits.txt')
check.equal('a folder: status 20 and the file done', (r.returncode, r.stdout),
            (20, b'cbf43926  digits.txt\n'))
r = env.brima('crc', '/proc/self/mem')
check.equal('a read error is not a CRC', (r.returncode, r.stdout), (20, b''))

check.finish()
