# SPDX-License-Identifier: MIT
"""Compression levels as gzip users type them: -1 to -9, --fast (-1) and --best (-9). Every
level's file is restored by PKDecompressFile (CRC checked) and by brima -d; -6 is the default
and PKCompressFile's file byte for byte; -1 to -6 keep the mode and size asked for, -7 to -9
choose them unless -b or -D name them; a level is one option among others (bundled, last one
counts); -0 and -10 are usage errors."""

import os

from harness import ERROR, OK, fresh_folder, read, sample, setup, write

env, check = setup(__doc__)
here = os.path.dirname(os.path.abspath(__file__))

folder = fresh_folder('levels')
inputs = {}
for kind, size in (('text', 0), ('text', 1), ('mixed', 150000), ('zeros', 70000),
                   ('random', 5000)):
    name = os.path.join(folder, '%s-%d.dat' % (kind, size))
    write(name, sample(kind, size, 29))
    inputs[name] = sample(kind, size, 29)

LEVELS = ['-%d' % level for level in range(1, 10)]

# Every level, every input: status 0, restored by brima -d, and the files for PKDecompressFile.
cases = []
restores = []
for name, data in inputs.items():
    for level in LEVELS:
        packed = '%s%s.cmp' % (name, level)
        r = env.brima(level, '-o', packed, name)
        check.equal('%s %s: status 0' % (level, name), r.returncode, OK)
        back = env.brima('-d', '-c', packed)
        check.equal('%s %s: brima -d restores it' % (level, name),
                    (back.returncode, back.stdout == data), (OK, True))
        cases.append('D 1 %s %s.restored' % (packed, packed))
        restores.append((level, name, packed + '.restored'))

write('cases.txt', ('\n'.join(cases) + '\n').encode())
run = env.rexx(os.path.join(here, 'pk_cases.rexx'), 'cases.txt')
check.equal('the REXX program ran', (run.returncode, run.stderr), (0, b''))
results = run.stdout.decode().split() + [''] * len(cases)
for (level, name, restored), result in zip(restores, results):
    check.equal('PKDecompressFile restores %s %s with its CRC checked' % (level, name),
                (result, read(restored) if os.path.exists(restored) else None),
                ('0', inputs[name]))

# -6 is the default, and the default is PKCompressFile's (rexx_identity.py); the other levels
# write other streams. Aliases and the last of several levels.
source = os.path.join(folder, 'mixed-150000.dat')
default = env.brima('-c', source).stdout
streams = {level: env.brima(level, '-c', source).stdout for level in LEVELS}
check.equal('-6: the default stream', streams['-6'], default)
check.holds('every other level writes a stream of its own',
            all(streams[level] != default for level in LEVELS if level != '-6'))
for given, same in ((['--fast'], '-1'), (['--best'], '-9'), (['-9', '-2'], '-2'),
                    (['--best', '-6'], '-6'), (['-3c'], '-3')):
    got = env.brima(*given, *([] if given[-1].endswith('c') else ['-c']), source).stdout
    check.equal('%s: as %s' % (' '.join(given), same), got, streams[same])

# Mode and dictionary size: kept as given at 1 to 6 (text mode and 4096 by default), chosen at
# 7 to 9 unless given.
binary = os.path.join(folder, 'random-5000.dat')
for level in LEVELS:
    kept = env.brima(level, '-b', '-D', '1024', '-c', source).stdout
    check.equal('%s -b -D 1024: the mode and size asked for' % level, kept[12:14], b'\x00\x04')
    if level in ('-7', '-8', '-9'):
        chosen = env.brima(level, '-c', binary).stdout
        check.equal('%s: chose binary mode on random bytes' % level, chosen[12], 0)
    else:
        check.equal('%s: text mode and 4096 by default' % level,
                    env.brima(level, '-c', binary).stdout[12:14], b'\x01\x06')

# Not levels: a usage error, nothing written.
for wrong in ('-0', '-10'):
    r = env.brima(wrong, '-c', source)
    check.equal('%s: a usage error' % wrong, (r.returncode, r.stdout), (ERROR, b''))

help_text = env.brima('--help').stdout.decode()
check.holds('--help lists the levels', '-1 ... -9' in help_text and '--fast' in help_text
            and '--best' in help_text)
check.finish()
