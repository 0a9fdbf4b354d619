"""brima's command line: --help and --version, every spelling of the options giving the same
file, the defaults, and usage errors (exit status 64, one message, nothing created)."""

import os

from harness import USAGE_STATUS, read, sample, setup, write

env, check = setup(__doc__)
write('in.txt', sample('text', 5000, 1))

# --help and --version print to standard output and exit 0, wherever --help stands.
for args in (['--help'], ['-h'], ['compress', '--help'], ['decompress', 'a', 'b', '-h'],
             ['crc', '--help']):
    r = env.brima(*args)
    check.equal('help %s exits 0' % args, r.returncode, 0)
    check.holds('help %s shows the usage' % args,
                r.stdout.startswith(b'Usage: brima compress') and b'Exit status' in r.stdout,
                r.stdout)
    check.equal('help %s is quiet on stderr' % args, r.stderr, b'')
for args in (['--version'], ['-V']):
    r = env.brima(*args)
    check.equal('version %s' % args, (r.returncode, r.stdout, r.stderr),
                (0, ('brima %s\n' % env.version).encode(), b''))

# Defaults: the header, text mode, a 4096-byte dictionary.
r = env.brima('compress', 'in.txt', 'default.cmp')
data = read('default.cmp')
check.equal('default compress exits 0', r.returncode, 0)
check.equal('default writes the header words', data[:8], bytes.fromhex('0000000C00000009'))
check.equal('default is text mode with a 4096-byte dictionary', data[12:14], b'\x01\x06')

# Every spelling of "no header, binary, 2048" gives the same file, whose stream starts 00 05.
spellings = [
    ['-n', '-b', '-d', '2048', 'in.txt', 'OUT'],
    ['-nb', '-d2048', 'in.txt', 'OUT'],
    ['-nbd', '2048', 'in.txt', 'OUT'],
    ['--no-header', '--binary', '--dictionary=2048', 'in.txt', 'OUT'],
    ['--no-header', '--binary', '--dictionary', '2048', 'in.txt', 'OUT'],
    ['in.txt', 'OUT', '-n', '-b', '-d', '2048'],
    ['in.txt', '-b', 'OUT', '--dictionary=2048', '--no-header'],
]
outputs = []
for i, spelling in enumerate(spellings):
    out = 'spelling%d.cmp' % i
    args = [out if a == 'OUT' else a for a in spelling]
    r = env.brima('compress', *args)
    check.equal('spelling %s exits 0' % spelling, r.returncode, 0)
    outputs.append(read(out))
check.equal('spellings give stream bytes 00 05', outputs[0][:2], b'\x00\x05')
check.holds('all spellings give the same file', all(o == outputs[0] for o in outputs))

# "--" ends the options, so a file whose name starts with a dash can be named.
write('-dash.txt', sample('text', 300, 2))
r = env.brima('compress', '--', '-dash.txt', '-dash.cmp')
check.equal('operands after -- exit 0', r.returncode, 0)
r = env.brima('decompress', '--', '-dash.cmp', '-dash.out')
check.equal('operands after -- round trip', (r.returncode, read('-dash.out')),
            (0, read('-dash.txt')))

# Usage errors: status 64, one message and a pointer to --help, and no OUT created.
usage_errors = [
    ('no command', []),
    ('unknown command', ['pack', 'in.txt', 'x.out']),
    ('one operand', ['compress', 'in.txt']),
    ('three operands', ['compress', 'in.txt', 'x.out', 'y.out']),
    ('unknown short option', ['compress', '-x', 'in.txt', 'x.out']),
    ('unknown long option', ['compress', '--fast', 'in.txt', 'x.out']),
    ('no prefix matching', ['compress', '--bin', 'in.txt', 'x.out']),
    ('dictionary without value', ['compress', 'in.txt', 'x.out', '--dictionary']),
    ('dictionary not a number', ['compress', '-d', '4k', 'in.txt', 'x.out']),
    ('dictionary empty', ['compress', '--dictionary=', 'in.txt', 'x.out']),
    ('dictionary negative', ['compress', '-d', '-4096', 'in.txt', 'x.out']),
    ('dictionary beyond 32 bits', ['compress', '-d', '4294971392', 'in.txt', 'x.out']),
    ('value for a flag', ['compress', '--binary=1', 'in.txt', 'x.out']),
    ('binary for decompress', ['decompress', '-b', 'default.cmp', 'x.out']),
    ('dictionary for decompress', ['decompress', '-d', '4096', 'default.cmp', 'x.out']),
    ('no-header for crc', ['crc', '-n', 'in.txt']),
    ('decompress one operand', ['decompress', 'default.cmp']),
]
for name, args in usage_errors:
    r = env.brima(*args)
    lines = r.stderr.decode().splitlines()
    check.equal('usage error (%s) exits 64' % name, r.returncode, USAGE_STATUS)
    check.holds('usage error (%s) says what and where to look' % name,
                len(lines) == 2 and lines[0].startswith('brima: ') and '--help' in lines[1],
                r.stderr)
    check.equal('usage error (%s) prints nothing on stdout' % name, r.stdout, b'')
    check.holds('usage error (%s) creates no file' % name,
                not os.path.exists('x.out') and not os.path.exists('y.out'))

check.finish()
