"""brima with "-" for standard input and output: the same bytes as with named files, for pipes
(which cannot be rewound) and for a standard output opened for appending, where the header's
CRC can only be filled through the spool; failures on standard output; and headers that ask
for skipping on a piped input."""

import os
import subprocess

from harness import crc32, crc_field, one_error_line, read, sample, setup, write

env, check = setup(__doc__)

data = sample('mixed', 150000, 4)
write('data.bin', data)
variants = {'header': [], 'no header': ['-n'], 'binary 1024': ['-b', '-d', '1024']}
named = {}
for name, options in variants.items():
    env.brima('compress', *options, 'data.bin', name.replace(' ', '_') + '.cmp')
    named[name] = read(name.replace(' ', '_') + '.cmp')

for name, options in variants.items():
    # Piped in and out: the same bytes as the named files.
    r = env.brima('compress', *options, '-', '-', input=data)
    check.equal('compress %s from a pipe to a pipe: status' % name, r.returncode, 0)
    check.equal('compress %s from a pipe to a pipe: bytes' % name, r.stdout, named[name])
    # Standard output appending to a file that already holds text.
    write('append.cmp', b'kept text\n')
    with open('append.cmp', 'ab') as out:
        r = env.brima('compress', *options, 'data.bin', '-', stdout=out)
    check.equal('compress %s appending to a file: status' % name, r.returncode, 0)
    check.equal('compress %s appending to a file: earlier text kept, then the same bytes' % name,
                read('append.cmp'), b'kept text\n' + named[name])
    # And back, from a pipe to a pipe.
    decompress_options = ['-n'] if '-n' in options else []
    r = env.brima('decompress', *decompress_options, '-', '-', input=named[name])
    check.equal('decompress %s from a pipe to a pipe' % name, (r.returncode, r.stdout),
                (0, data))

# A compression that fails before its first byte sends standard output nothing.
r = env.brima('compress', '-d', '1000', 'data.bin', '-')
check.equal('failed compress to stdout: status and nothing written', (r.returncode, r.stdout),
            (1, b''))

# The spool lives in $TMPDIR; when it cannot be made the run fails before writing anything,
# and without the header no spool is needed.
missing_tmp = {'TMPDIR': os.path.join(os.getcwd(), 'no-such-folder')}
r = env.brima('compress', 'data.bin', '-', env_extra=missing_tmp)
check.equal('no room for the spool: status 21 and nothing written', (r.returncode, r.stdout),
            (21, b''))
check.holds('no room for the spool: one message naming the folder',
            one_error_line(r) and b'no-such-folder' in r.stderr, r.stderr)
r = env.brima('compress', '-n', 'data.bin', '-', env_extra=missing_tmp)
check.equal('no header needs no spool', (r.returncode, r.stdout), (0, named['no header']))
os.mkdir('tmp')
r = env.brima('compress', 'data.bin', '-', env_extra={'TMPDIR': os.path.abspath('tmp')})
check.equal('the spool is gone when the run is over', (r.returncode, os.listdir('tmp')), (0, []))

# A header whose words are not those of a written header (a longer one, the CRC field further
# on) is not this format: refused as a bad mode, from a file and from a pipe, nothing written.
field = crc_field(crc32(data))
stream = named['no header']
long_header = (bytes.fromhex('00000018') + bytes.fromhex('0000000D') + b'gap!' + field
               + b'trailing' + stream)
write('long_header.cmp', long_header)
r = env.brima('decompress', 'long_header.cmp', '-')
check.equal('a longer header from a file', (r.returncode, r.stdout), (2, b''))
r = env.brima('decompress', '-', '-', input=long_header)
check.equal('a longer header from a pipe', (r.returncode, r.stdout), (2, b''))

# Failures on standard output: a full disk, with and without the spool, and while restoring.
with open('/dev/full', 'wb') as full:
    for what, args in (('compress with header', ['compress', 'data.bin', '-']),
                       ('compress without header', ['compress', '-n', 'data.bin', '-']),
                       ('decompress', ['decompress', 'header.cmp', '-'])):
        r = env.brima(*args, stdout=full)
        check.equal('%s to a full standard output: status 21' % what, r.returncode, 21)
        check.holds('%s to a full standard output: one message' % what,
                    one_error_line(r) and b'standard output' in r.stderr, r.stderr)

# A reader that goes away: brima stops (by the pipe signal or status 21) and never says 0.
reader = subprocess.Popen(['head', '-c', '10'], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
r = env.brima('decompress', 'header.cmp', '-', stdout=reader.stdin)
reader.stdin.close()
reader.stdout.read()
reader.wait()
check.holds('decompress into a closed pipe does not report success', r.returncode != 0,
            r.returncode)

# A closed standard stream is refused, never written through or read as empty.
r = subprocess.run(['sh', '-c', '"$0" compress data.bin - >&-', env.brima_path],
                   stderr=subprocess.PIPE, check=False)
check.holds('compress to a closed standard output: status 21, one message',
            r.returncode == 21 and one_error_line(r), r.stderr)
r = subprocess.run(['sh', '-c', '"$0" decompress - out.bin <&-', env.brima_path],
                   stderr=subprocess.PIPE, check=False)
check.holds('decompress from a closed standard input: status 20, nothing created',
            r.returncode == 20 and one_error_line(r) and not os.path.exists('out.bin'), r.stderr)

# Standard input as the source of a CRC header file, with a CRC mismatch: data and status 30.
bad = bytearray(named['header'])
bad[11] ^= 0x40
r = env.brima('decompress', '-', 'restored.bin', input=bytes(bad))
check.equal('mismatch from a pipe: status 30, data kept', (r.returncode, read('restored.bin')),
            (30, data))

check.finish()
