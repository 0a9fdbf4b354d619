# SPDX-License-Identifier: MIT
"""libbrimaengine as a program outside the tree finds it.

Installs the library's two components (the runtime "brima" and "dev") into a scratch prefix,
then moves the prefix elsewhere, so nothing can lean on the paths the install was made with.
From the moved prefix alone: the soname and the exported names are checked, the example
program examples/engine-roundtrip.c is built with `cc $(pkg-config --cflags --libs
brimaengine)` and round-trips a file whose compressed form must equal PKCompressFile's
byte for byte, a damaged file is refused, a program checks streams read a few bytes a call
and one-shot calls on overlapping buffers, and a CMake project finds the library with
find_package(BrimaEngine)."""

import argparse
import os
import shutil
import subprocess
import sys

parser = argparse.ArgumentParser(description=__doc__)
for option in ('cmake', 'build', 'source', 'cc', 'pkg-config', 'regina', 'libdir', 'scratch'):
    parser.add_argument('--' + option, required=True)
# Flags a sanitizer build needs on programs that link its instrumented library.
parser.add_argument('--extra-flag', action='append', default=[])
parser.add_argument('--rexx-env', action='append', default=[])
args = parser.parse_args()

failures = 0


def check(name, condition, detail=''):
    global failures
    print(('ok   ' if condition else 'FAIL ') + name)
    if not condition:
        if detail:
            print('     ' + repr(detail)[:800])
        failures += 1
    return condition


def run(command, env=None, cwd=None):
    return subprocess.run(command, env=env, cwd=cwd, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, text=True, check=False)


scratch = os.path.realpath(args.scratch)
shutil.rmtree(scratch, ignore_errors=True)
installed = os.path.join(scratch, 'installed')
prefix = os.path.join(scratch, 'moved', 'prefix')
work = os.path.join(scratch, 'work')
os.makedirs(work)

for component in ('brima', 'dev'):
    result = run([args.cmake, '--install', args.build, '--prefix', installed,
                  '--component', component])
    check('install component ' + component, result.returncode == 0, result.stderr)
os.makedirs(os.path.dirname(prefix))
shutil.move(installed, prefix)

libdir = os.path.join(prefix, args.libdir)
expected = [os.path.join(args.libdir, name) for name in (
    'libbrimaengine.so', 'libbrimaengine.so.1', 'pkgconfig/brimaengine.pc',
    'cmake/BrimaEngine/BrimaEngineConfig.cmake',
    'cmake/BrimaEngine/BrimaEngineConfigVersion.cmake',
    'cmake/BrimaEngine/BrimaEngineTargets.cmake')] + ['include/brimaengine.h']
for path in expected:
    check('installed ' + path, os.path.exists(os.path.join(prefix, path)))

library = os.path.join(libdir, 'libbrimaengine.so.1')
dynamic = run(['readelf', '-d', library]).stdout
check('soname is libbrimaengine.so.1', '[libbrimaengine.so.1]' in dynamic, dynamic)
symbols = run(['nm', '-D', '--defined-only', library]).stdout.split('\n')
exported = sorted(line.split()[-1] for line in symbols if line.strip())
check('exports only brima_ calls',
      exported and all(name.startswith('brima_') or name == 'BRIMAENGINE_1' for name in exported),
      exported)

env = {key: value for key, value in os.environ.items()
       if key not in ('LD_LIBRARY_PATH', 'PKG_CONFIG_PATH')}
env['PKG_CONFIG_LIBDIR'] = os.path.join(libdir, 'pkgconfig')
flags = run([args.pkg_config, '--cflags', '--libs', 'brimaengine'], env=env)
check('pkg-config knows brimaengine', flags.returncode == 0, flags.stderr)
example = os.path.join(work, 'engine-roundtrip')
built = run([args.cc, os.path.join(args.source, 'examples', 'engine-roundtrip.c'), '-o', example]
            + flags.stdout.split() + args.extra_flag, env=env)
check('example builds with pkg-config alone', built.returncode == 0, built.stderr)

run_env = dict(env)
run_env['LD_LIBRARY_PATH'] = libdir
original = os.path.join(work, 'data.txt')
with open(original, 'wb') as f:
    for i in range(4000):
        f.write(b'line %d of the example text, with words that come again\n' % (i * 7 % 300))
    f.write(bytes(range(256)))

if check('example program built', os.path.exists(example)):
    packed = os.path.join(work, 'data.cmp')
    result = run([example, 'compress', original, packed], env=run_env)
    check('example compresses', result.returncode == 0, result.stderr)

    # The same file through PKCompressFile, from the build tree's libbrima.so.
    rexx = os.path.join(work, 'pk.rexx')
    with open(rexx, 'w') as f:
        f.write("call RxFuncAdd 'SysLoadCMPFuncs', 'BRIMA', 'SysLoadCMPFuncs'\n"
                "call SysLoadCMPFuncs\n"
                "parse arg source destination\n"
                "exit PKCompressFile(source, destination)\n")
    rexx_env = {key: value for key, value in os.environ.items() if key != 'LD_LIBRARY_PATH'}
    rexx_env['LD_LIBRARY_PATH'] = os.path.join(os.path.realpath(args.build), 'lib')
    rexx_env.update(entry.split('=', 1) for entry in args.rexx_env)
    pk = os.path.join(work, 'data.pk')
    result = run([args.regina, rexx, original, pk], env=rexx_env)
    check('PKCompressFile compresses', result.returncode == 0,
          (result.returncode, result.stdout + result.stderr))
    with open(packed, 'rb') as a, open(pk, 'rb') as b:
        check('example writes what PKCompressFile writes', a.read() == b.read())

    restored = os.path.join(work, 'data.out')
    result = run([example, 'decompress', packed, restored], env=run_env)
    check('example restores', result.returncode == 0, result.stderr)
    with open(original, 'rb') as a, open(restored, 'rb') as b:
        check('restored file equals the original', a.read() == b.read())

    with open(packed, 'rb') as f:
        damaged = bytearray(f.read())
    damaged[8] ^= 0x40  # the stored CRC
    with open(packed, 'wb') as f:
        f.write(damaged)
    result = run([example, 'decompress', packed, restored], env=run_env)
    check('example refuses a damaged file', result.returncode == 1 and 'CRC' in result.stderr,
          result.stderr)

# Short reads and overlapping buffers, from a program built against the moved prefix.
edges = os.path.join(work, 'short-reads-and-overlaps')
built = run([args.cc, os.path.join(args.source, 'tests', 'library', 'short_reads_and_overlaps.c'),
             '-o', edges] + flags.stdout.split() + args.extra_flag, env=env)
if check('short-read and overlap program builds with pkg-config', built.returncode == 0,
         built.stderr):
    result = run([edges], env=run_env)
    check('short reads restore and compress; overlapping buffers are refused',
          result.returncode == 0, result.stdout + result.stderr)

consumer_build = os.path.join(work, 'consumer')
configured = run([args.cmake, '-S', os.path.join(args.source, 'tests', 'library', 'consumer'),
                  '-B', consumer_build, '-DCMAKE_PREFIX_PATH=' + prefix,
                  '-DCMAKE_C_FLAGS=' + ' '.join(args.extra_flag)], env=env)
check('find_package(BrimaEngine) configures', configured.returncode == 0,
      configured.stdout[-600:] + configured.stderr)
compiled = run([args.cmake, '--build', consumer_build], env=env)
check('the CMake consumer builds', compiled.returncode == 0, compiled.stdout[-800:])
consumer = run([os.path.join(consumer_build, 'consumer'), 'hello hello hello'], env=run_env)
check('the CMake consumer round-trips', consumer.returncode == 0 and
      consumer.stdout.startswith('1.') and ' 17 ' in consumer.stdout, consumer.stdout)

sys.exit(1 if failures else 0)
