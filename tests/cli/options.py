# SPDX-License-Identifier: MIT
"""brima's command line: --help and --version, every spelling of the options (bundled, long,
abbreviated, with attached or separate values, before or after the files) giving the same
file, the defaults, and usage errors: exit status 1, a line saying what is wrong and one
pointing to --help, nothing on standard output, nothing created or changed."""

import os

from harness import ERROR, listing, read, sample, setup, write

env, check = setup(__doc__)
write('in.txt', sample('text', 5000, 1))

# --help and --version print to standard output and exit 0, wherever they stand.
for args in (['--help'], ['-h'], ['-d', '--help'], ['in.txt', '-h'], ['--he']):
    r = env.brima(*args)
    check.equal('help %s' % args, (r.returncode, r.stderr), (0, b''))
    check.holds('help %s shows the synopsis and the statuses' % args,
                r.stdout.startswith(b'Usage: brima [OPTION]... [FILE]...')
                and b'Exit status' in r.stdout, r.stdout[:100])
for args in (['--version'], ['-V']):
    r = env.brima(*args)
    check.equal('version %s' % args, (r.returncode, r.stdout, r.stderr),
                (0, ('brima %s\n' % env.version).encode(), b''))
check.equal('help and version create nothing', listing('.'), ['in.txt'])

# Defaults: the header, text mode, a 4096-byte dictionary.
r = env.brima('in.txt')
data = read('in.txt.cmp')
check.equal('default compress exits 0', r.returncode, 0)
check.equal('default writes the header words', data[:8], bytes.fromhex('0000000C00000009'))
check.equal('default is text mode with a 4096-byte dictionary', data[12:14], b'\x01\x06')

# Every spelling of "no header, binary, 2048, to standard output" gives the same bytes.
spellings = [
    ['-n', '-b', '-D', '2048', '-c', 'in.txt'],
    ['-nbcD2048', 'in.txt'],
    ['-nbcD', '2048', 'in.txt'],
    ['--no-header', '--binary', '--dictionary=2048', '--stdout', 'in.txt'],
    ['--no-h', '--bin', '--dict', '2048', '--to-stdout', 'in.txt'],
    ['in.txt', '-c', '-n', '-b', '-D', '2048'],
    ['-D', '4096', '-b', 'in.txt', '--dictionary=2048', '--no-header', '-c'],
]
outputs = []
for spelling in spellings:
    r = env.brima(*spelling)
    check.equal('spelling %s exits 0' % spelling, (r.returncode, r.stderr), (0, b''))
    outputs.append(r.stdout)
check.equal('spellings give stream bytes 00 05', outputs[0][:2], b'\x00\x05')
check.holds('all spellings give the same bytes', all(o == outputs[0] for o in outputs))

# Usage errors: what is wrong, the pointer to --help, nothing opened or written.
write('in.txt.cmp', b'old\n')
usage_errors = [
    ('unknown short option', ['-x', 'in.txt'], '-x'),
    ('unknown long option', ['--fastest', 'in.txt'], '--fastest'),
    ('ambiguous abbreviation', ['--t', 'in.txt'], '--t'),
    ('dictionary without value', ['in.txt', '--dictionary'], '--dictionary'),
    ('dictionary not a number', ['-D', '4k', 'in.txt'], '4k'),
    ('dictionary the engine does not take', ['-D', '3000', 'in.txt'], '3000'),
    ('dictionary empty', ['--dictionary=', 'in.txt'], 'dictionary'),
    ('dictionary negative', ['-D', '-4096', 'in.txt'], '-4096'),
    ('dictionary beyond 32 bits', ['-D', '4294971392', 'in.txt'], '4294971392'),
    ('threads not a number', ['-T', 'x', 'in.txt'], "'x'"),
    ('threads too many', ['-T', '100000', 'in.txt'], '100000'),
    ('empty suffix', ['-S', '', 'in.txt'], 'suffix'),
    ('suffix with a slash', ['-S', '/x', 'in.txt'], '/x'),
    ('value for a flag', ['--binary=1', 'in.txt'], '--binary'),
    ('-o with two files', ['-o', 'x.out', 'in.txt', 'in.txt'], '-o'),
    ('-o with -c', ['-o', 'x.out', '-c', 'in.txt'], '-o'),
    ('-o with -t', ['-t', '-o', 'x.out', 'in.txt.cmp'], '-o'),
    ('a value holding a control character is shown quoted', ['-D', '1\n2', 'in.txt'], "$'\\n'"),
    ('the subcommand of earlier versions', ['compress', 'in.txt', 'x.out'], '-o OUT IN'),
    ('the restoring one', ['decompress', 'in.txt.cmp', 'x.out'], '-d -o OUT IN'),
    ('the crc one', ['crc', 'in.txt'], '--crc'),
]
for name, args, named in usage_errors:
    r = env.brima('-f', *args)
    lines = r.stderr.decode(errors='replace').splitlines()
    check.equal('usage error (%s) exits 1' % name, r.returncode, ERROR)
    check.holds('usage error (%s) says what and where to look' % name,
                len(lines) == 2 and lines[0].startswith('brima: ') and named in lines[0]
                and lines[1] == "Try 'brima --help' for more information.", r.stderr)
    check.equal('usage error (%s) prints nothing on stdout' % name, r.stdout, b'')
    check.holds('usage error (%s) creates and changes nothing' % name,
                listing('.') == ['in.txt', 'in.txt.cmp'] and read('in.txt.cmp') == b'old\n',
                listing('.'))

# A file that really is called "compress" is compressed.
write('compress', b'a file of that name\n')
r = env.brima('compress')
check.equal('a file named compress is a file', (r.returncode, os.path.exists('compress.cmp')),
            (0, True))

check.finish()
