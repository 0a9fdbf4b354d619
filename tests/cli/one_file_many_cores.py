# SPDX-License-Identifier: MIT
"""One file on many cores, and the best compressor. A single large file is compressed on
every core by default, and -T N gives it N threads: the file written is the very file of one
thread (-T 1), and PKCompressFile's. A large compressed file is restored on every core, to
the bytes and status of one thread, members, trailing garbage and cut files included. -9/--best writes a smaller stream of the same format,
which brima -d and PKDecompressFile restore; it chooses mode and dictionary size unless -b or
-D name them."""

import os

from harness import OK, fresh_folder, read, sample, setup, write

env, check = setup(__doc__)

# Above the size from which a single file is compressed on every core without -T.
BIG = sample('mixed', 6 * 1024 * 1024 + 12345, 3)
folder = fresh_folder('cores')
big = os.path.join(folder, 'big.txt')
write(big, BIG)
for options in ([], ['-b'], ['-D', '1024'], ['-n']):
    one = env.brima('-T', '1', '-c', *options, big)
    check.equal('-T 1 %s: status 0' % ' '.join(options), one.returncode, OK)
    for threads in (None, '2', '7', '0'):
        given = ['-T', threads] if threads else []
        many = env.brima(*given, '-c', *options, big)
        check.equal('%s %s: the stream of one thread' % (' '.join(given) or 'no -T',
                                                         ' '.join(options)),
                    (many.returncode, many.stdout), (OK, one.stdout))

# How many threads a run starts, counted by a preloaded library (left out under a sanitizer,
# whose runtime must come first). The default on a large file must start as many as -T with
# one per processor; on a small file, or with the file on standard input as a pipe, as many
# as -T 1.
def threads_started(*args, input=None):
    count_file = os.path.join(folder, 'threads')
    result = env.brima(*args, input=input, env_extra={'LD_PRELOAD': env.thread_shim,
                                                     'BRIMA_THREAD_COUNT_FILE': count_file})
    check.equal('%s: status 0' % ' '.join(args), result.returncode, OK)
    return int(read(count_file))

if not env.sanitized:
    cores = str(os.cpu_count())
    check.equal('no -T on a large file: a thread per processor',
                threads_started('-c', big), threads_started('-c', '-T', cores, big))
    small = os.path.join(folder, 'small.txt')
    write(small, BIG[:100000])
    check.equal('no -T on a small file: one thread',
                threads_started('-c', small), threads_started('-c', '-T', '1', small))
    check.equal('no -T on a pipe: one thread', threads_started('-c', input=BIG),
                threads_started('-c', '-T', '1', input=BIG))
    if os.cpu_count() > 1:
        check.holds('-T %s starts more threads than -T 1' % cores,
                    threads_started('-c', '-T', cores, big) >
                    threads_started('-c', '-T', '1', big))

rexx = os.path.join(folder, 'pk.rexx')
write(rexx, b"call RxFuncAdd 'SysLoadCMPFuncs', 'BRIMA', 'SysLoadCMPFuncs'\n"
            b"call SysLoadCMPFuncs\n"
            b"parse arg verb source destination\n"
            b"if verb = 'c' then exit PKCompressFile(source, destination)\n"
            b"exit PKDecompressFile(source, destination, 'stem.', '1')\n")
pk = os.path.join(folder, 'big.pk')
result = env.rexx(rexx, 'c', big, pk)
check.equal('PKCompressFile compresses', result.returncode, 0)
check.equal('the default run writes what PKCompressFile writes', env.brima('-c', big).stdout,
            read(pk))

# PKCompressFile: one thread unless BRIMA_THREADS names a count (0: one per processor); the
# file is the same whatever the count.
def pk_run(value, verb, source, out, expected, what):
    """Runs the REXX program with BRIMA_THREADS=value (None: unset); checks that it wrote the
    expected file and returns how many threads it started (None under a sanitizer)."""
    extra = {} if value is None else {'BRIMA_THREADS': value}
    count_file = out + '.threads'
    if not env.sanitized:
        extra.update({'LD_PRELOAD': env.thread_shim, 'BRIMA_THREAD_COUNT_FILE': count_file})
    result = env.rexx(rexx, verb, source, out, env_extra=extra)
    check.equal('BRIMA_THREADS=%s: %s' % (value, what), (result.returncode, read(out) == expected),
                (0, True))
    return None if env.sanitized else int(read(count_file))

def pk_threads(value):
    return pk_run(value, 'c', big, os.path.join(folder, 'threads.pk'), read(pk),
                  'PKCompressFile writes the one-thread file')

counts = {value: pk_threads(value) for value in (None, '1', '0', '3', str(os.cpu_count()),
                                                 'x', '-2', '999999')}
if not env.sanitized:
    check.equal('BRIMA_THREADS=1 and a value that is no count: as unset',
                (counts['1'], counts['x'], counts['-2'], counts['999999']), (counts[None],) * 4)
    check.equal('BRIMA_THREADS=0: one thread per processor', counts['0'],
                counts[str(os.cpu_count())])
    check.holds('BRIMA_THREADS=3: more threads than one', counts['3'] > counts[None],
                (counts['3'], counts[None]))

# Restoring on many cores: a compressed file of 4 MiB or more.
restore_folder = fresh_folder('restore')
original = sample('mixed', 7 * 1024 * 1024, 4) + BIG
source = os.path.join(restore_folder, 'big.bin')
write(source, original)
check.equal('the restore sample compresses', env.brima('-k', source).returncode, OK)
packed = read(source + '.cmp')
check.holds('the restore sample is large enough for threads', len(packed) >= 4 * 1024 * 1024,
            len(packed))
small_member = env.brima('-c', input=b'a second member\n').stdout
cases = {
    'one member': (packed, OK),
    # The first member's restore on threads reads far into the second.
    'two members': (packed + packed + small_member, OK),
    'trailing garbage': (packed + b'not a member' * 100, 2),
    'cut': (packed[:-5000], 1),
}
for name, (data, status) in cases.items():
    path = os.path.join(restore_folder, 'case.cmp')
    write(path, data)
    one = env.brima('-d', '-c', '-T', '1', path)
    check.equal('-d -T 1, %s: status %d' % (name, status), one.returncode, status)
    for threads in (None, '3', '0'):
        given = ['-T', threads] if threads else []
        many = env.brima('-d', '-c', *given, path)
        check.equal('-d %s, %s: the bytes and status of one thread' % (' '.join(given) or
                                                                       'no -T', name),
                    (many.returncode, many.stdout), (one.returncode, one.stdout))
two = os.path.join(restore_folder, 'two.cmp')
write(two, packed + packed + small_member)
check.equal('-d: three members restore to the three files\' bytes',
            env.brima('-d', '-c', two).stdout, original + original + b'a second member\n')

if not env.sanitized:
    check.equal('-d, no -T on a large file: a thread per processor',
                threads_started('-d', '-c', source + '.cmp'),
                threads_started('-d', '-c', '-T', cores, source + '.cmp'))
    check.equal('-d, no -T on a pipe: one thread', threads_started('-d', '-c', input=packed),
                threads_started('-d', '-c', '-T', '1', input=packed))
    if os.cpu_count() > 1:
        check.holds('-d -T %s starts more threads than -T 1' % cores,
                    threads_started('-d', '-c', '-T', cores, source + '.cmp') >
                    threads_started('-d', '-c', '-T', '1', source + '.cmp'))

# PKDecompressFile: BRIMA_THREADS as for PKCompressFile, the same file whatever the count.
restore_counts = {value: pk_run(value, 'd', source + '.cmp',
                                os.path.join(restore_folder, 'restored.bin'), original,
                                'PKDecompressFile restores the file, CRC checked')
                  for value in (None, '0', '3')}
if not env.sanitized:
    check.holds('BRIMA_THREADS=3: PKDecompressFile on more threads than one',
                restore_counts['3'] > restore_counts[None], restore_counts)
    check.equal('BRIMA_THREADS=0: one thread per processor, as compressing',
                restore_counts['0'], counts['0'])

# The best compressor.
text = sample('text', 300000, 5)
best_folder = fresh_folder('best')
source = os.path.join(best_folder, 'notes.txt')
write(source, text)
default = env.brima('-c', source).stdout
for option in ('--best', '-9'):
    result = env.brima(option, '-c', source)
    check.equal('%s: status 0' % option, result.returncode, OK)
    check.holds('%s: smaller than the default stream' % option,
                len(result.stdout) < len(default), (len(result.stdout), len(default)))
    check.equal('%s: chose text mode and 4096 bytes on text' % option, result.stdout[12:14],
                b'\x01\x06')
    restored = env.brima('-d', '-c', input=result.stdout)
    check.equal('%s: brima -d restores it' % option, (restored.returncode, restored.stdout),
                (OK, text))
chosen = env.brima('-9', '-b', '-D', '2048', '-c', source).stdout
check.equal('-9 -b -D 2048: the mode and size asked for', chosen[12:14], b'\x00\x05')
packed = os.path.join(best_folder, 'notes.txt.cmp')
check.equal('--best FILE: status 0', env.brima('--best', source).returncode, OK)
restored = os.path.join(best_folder, 'restored.txt')
result = env.rexx(rexx, 'd', packed, restored)
check.equal('PKDecompressFile restores the best stream with its CRC checked',
            (result.returncode, read(restored)), (0, text))
check.finish()
