# SPDX-License-Identifier: MIT
"""brima against PKCompressFile and PKDecompressFile run by the real interpreter: for files of
several sizes and kinds and every combination of header, mode and dictionary size, brima
writes byte for byte the file PKCompressFile writes (also through standard output), each
restores the other's files, and for damaged or missing inputs brima fails (exit status 1,
nothing written) exactly where the REXX function fails; a dictionary size the engine does not
take is refused by brima before anything is opened."""

import os

from harness import read, sample, setup, write

env, check = setup(__doc__)
here = os.path.dirname(os.path.abspath(__file__))

files = []
for kind, size in (('text', 0), ('text', 1), ('text', 5), ('mixed', 2047), ('text', 4096),
                   ('random', 4097), ('zeros', 9000), ('mixed', 65536), ('text', 200003),
                   ('random', 70001)):
    name = '%s-%d.dat' % (kind, size)
    write(name, sample(kind, size, 6))
    files.append(name)

# (header flag, mode letter, dictionary size) as PKCompressFile takes them.
combinations = [(h, m, d) for h in '10' for m in 'AB' for d in (1024, 2048, 4096)]
combinations += [('1', 'A', 1000), ('0', 'B', 3000)]


def brima_options(header, mode, dictionary):
    options = [] if header == '1' else ['-n']
    options += [] if mode == 'A' else ['-b']
    return options + ['-D', str(dictionary)]


def status_for(rexx_result):
    """brima's exit status where the REXX function answers rexx_result."""
    return '0' if rexx_result == '0' else '1'


cases = []      # lines for pk_cases.rexx
expected = []   # (what, brima's status, brima's file, the REXX file)
for name in files:
    for header, mode, dictionary in combinations:
        tag = '%s.%s%s%d' % (name, header, mode, dictionary)
        r = env.brima(*brima_options(header, mode, dictionary), '-o', tag + '.b', name)
        cases.append('C %s %s %d %s %s' % (header, mode, dictionary, name, tag + '.r'))
        expected.append(('compress ' + tag, r.returncode, tag + '.b', tag + '.r'))

# Through standard output (the spool) too.
for name in files[-3:]:
    with open(name + '.stdout.b', 'wb') as out:
        r = env.brima('-c', name, stdout=out)
    cases.append('C 1 A 4096 %s %s' % (name, name + '.stdout.r'))
    expected.append(('compress to stdout ' + name, r.returncode, name + '.stdout.b',
                     name + '.stdout.r'))



def run_rexx(case_lines):
    """Runs the cases under the interpreter; returns an iterator over its results."""
    write('cases.txt', ('\n'.join(case_lines) + '\n').encode())
    run = env.rexx(os.path.join(here, 'pk_cases.rexx'), 'cases.txt')
    check.equal('the REXX program ran', (run.returncode, run.stderr), (0, b''))
    results = run.stdout.decode().split()
    check.equal('one REXX result per case', len(results), len(case_lines))
    return iter(results + [''] * len(case_lines))


def contents(name):
    """The file's bytes, or None when it was not created."""
    return read(name) if os.path.exists(name) else None


results = run_rexx(cases)
for what, status, ours, theirs in expected:
    rexx_result = next(results)
    check.equal(what + ': status follows the REXX result', str(status), status_for(rexx_result))
    if rexx_result == '1':
        check.holds(what + ': a refused dictionary size writes nothing', contents(ours) is None)
    else:
        check.holds(what + ': same bytes', contents(ours) == contents(theirs))

# Restoring each other's files: brima's files with PKDecompressFile and the REXX files with
# brima, both against the original data.
cases = []
restores = []
for name in files[1:]:
    for header, mode, dictionary in (('1', 'A', 4096), ('0', 'B', 1024)):
        tag = '%s.%s%s%d' % (name, header, mode, dictionary)
        cases.append('D %s %s %s' % (header, tag + '.b', tag + '.b.restored'))
        r = env.brima('-d', *([] if header == '1' else ['-n']), '-o', tag + '.r.restored',
                      tag + '.r')
        restores.append((tag, name, r.returncode))

# Damaged and missing inputs: brima -d fails where PKDecompressFile does, and leaves no file.
good = read('text-200003.dat.1A4096.b')
stream = read('text-200003.dat.0A4096.b')
damaged = {
    'baddict.cmp': (stream[:1] + b'\x09' + stream[2:], '0'),
    'badmode.cmp': (b'\x05' + stream[1:], '0'),
    'short.cmp': (read('text-0.dat.1A4096.b'), '1'),
    'truncated.cmp': (stream[:len(stream) // 3], '0'),
    'flipped.cmp': (good[:8] + bytes([good[8] ^ 0x10]) + good[9:], '1'),
    'header-as-stream.cmp': (good, '0'),
}
for name, (content, _) in damaged.items():
    write(name, content)
damaged['missing.cmp'] = (None, '1')
faults = []
for name, (_, header) in damaged.items():
    r = env.brima('-d', *([] if header == '1' else ['-n']), '-o', name + '.b.out', name)
    cases.append('D %s %s %s' % (header, name, name + '.r.out'))
    faults.append((name, r.returncode, name + '.b.out'))
r = env.brima('-d', '-o', 'nowhere/x.out', 'flipped.cmp')
cases.append('D 1 flipped.cmp nowhere/x.out')
faults.append(('unwritable destination', r.returncode, 'nowhere/x.out'))

results = run_rexx(cases)
for tag, name, status in restores:
    check.equal('PKDecompressFile restores brima ' + tag,
                (next(results), read(tag + '.b.restored')), ('0', read(name)))
    check.equal('brima restores PKCompressFile ' + tag,
                (status, read(tag + '.r.restored')), (0, read(name)))
for name, status, output in faults:
    rexx_result = next(results)
    check.equal('decompress %s: status follows the REXX result' % name, str(status),
                status_for(rexx_result))
    check.equal('decompress %s: an output only when it succeeded' % name,
                os.path.exists(output), rexx_result == '0')

check.finish()
