# SPDX-License-Identifier: MIT
"""The install rules on a scratch prefix.

Installs the build into a fresh prefix, then uses only what was installed: the loader's path
holds the prefix's lib folder and nothing else (never the build tree), PATH starts with the
prefix's bin folder. Checks that exactly the expected files were installed and recorded,
that no installed program or library refers to the build tree, that the REXX examples and
the brima binary and its unbrima link work from the prefix (brima writing what
PKCompressFile writes), that LUMAREX and the host find the platform library through their
RUNPATH alone, that an install into a prefix the loader does not search prints how to reach
it and writes nothing outside the prefix, and that the uninstall script removes exactly the
recorded files and the folders the install created, where they are left empty."""

import argparse
import os
import shutil
import subprocess
import sys

parser = argparse.ArgumentParser(description=__doc__)
for option in ('cmake', 'build', 'source', 'regina', 'libdir', 'bindir', 'scratch'):
    parser.add_argument('--' + option, required=True)
parser.add_argument('--installs', action='append', default=[])
# NAME=VALUE entries for the interpreter's runs only (a sanitizer's runtime and options).
parser.add_argument('--rexx-env', action='append', default=[])
args = parser.parse_args()

failures = 0


def check(name, condition, detail=''):
    global failures
    print(('ok   ' if condition else 'FAIL ') + name)
    if not condition:
        if detail:
            print('     ' + repr(detail)[:600])
        failures += 1
    return condition


def run(command, env=None, cwd=None, input=None):
    return subprocess.run(command, env=env, cwd=cwd, input=input, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, check=False)


build = os.path.realpath(args.build)
scratch = os.path.realpath(args.scratch)
prefix = os.path.join(scratch, 'prefix')
work = os.path.join(scratch, 'work')
shutil.rmtree(scratch, ignore_errors=True)
os.makedirs(work)
libdir = os.path.join(prefix, args.libdir)
bindir = os.path.join(prefix, args.bindir)
manifest = os.path.join(build, 'install_manifest_Unspecified.txt')

# Only the prefix: the loader path holds its lib folder alone, PATH starts with its bin folder.
prefix_env = {key: value for key, value in os.environ.items()
              if key not in ('LD_LIBRARY_PATH', 'LD_PRELOAD', 'REGINA_MACROS', 'REGINA_ADDON_DIR')}
prefix_env['LD_LIBRARY_PATH'] = libdir
prefix_env['PATH'] = bindir + os.pathsep + '/usr/bin:/bin'
bare_env = {key: value for key, value in prefix_env.items() if key != 'LD_LIBRARY_PATH'}
rexx_env = dict(prefix_env)
rexx_env.update(entry.split('=', 1) for entry in args.rexx_env)

r = run([args.cmake, '--install', build, '--prefix', prefix, '--component', 'Unspecified'])
if not check('install into the scratch prefix', r.returncode == 0, r.stderr):
    sys.exit(1)
check('the install says how the interpreter finds the libraries',
      ('LD_LIBRARY_PATH=' + libdir).encode() in r.stdout and b'ld.so.conf.d' in r.stdout,
      r.stdout)

# Exactly the expected files, each recorded in the manifest, nothing outside the prefix.
expected = sorted(os.path.join(prefix, path) for path in args.installs)
present = sorted(os.path.join(folder, name) for folder, _, names in os.walk(prefix)
                 for name in names)
with open(manifest) as f:
    recorded = sorted(line.strip() for line in f if line.strip())
check('the expected files are installed', present == expected, (present, expected))
check('the manifest records exactly the installed files', recorded == present, recorded)
check('nothing is written outside the prefix', all(p.startswith(prefix + '/') for p in recorded),
      recorded)


def is_elf(path):
    with open(path, 'rb') as f:
        return f.read(4) == b'\x7fELF'


def dynamic_section(path):
    return run(['readelf', '-d', path]).stdout.decode()


def runpath(path):
    for line in dynamic_section(path).splitlines():
        if 'RUNPATH' in line or 'RPATH' in line:
            return line.split('[', 1)[1].rstrip(']')
    return None


def resolutions(ldd_output):
    """(library, real path or None when not found) for each library ldd lists."""
    found = []
    for line in ldd_output.splitlines():
        parts = line.split()
        if len(parts) >= 3 and parts[1] == '=>':
            found.append((parts[0], None if parts[2] == 'not' else os.path.realpath(parts[2])))
    return found


def from_build_tree(path):
    """True for a path in the build tree outside the scratch prefix (which lies inside it)."""
    return path.startswith(build + '/') and not path.startswith(prefix + '/')


elves = [p for p in present if is_elf(p)]
for path in elves:
    name = os.path.relpath(path, prefix)
    check(name + ': no RUNPATH into the build tree', build not in (runpath(path) or ''),
          runpath(path))
    found = resolutions(run(['ldd', path], env=prefix_env).stdout.decode())
    check(name + ': every library resolves, none from the build tree',
          all(where is not None and not from_build_tree(where) for _, where in found), found)

# LUMAREX and the host find the platform library by their RUNPATH, without LD_LIBRARY_PATH.
def needs_platform(path):
    return any('NEEDED' in line and 'liblumarplatform.so' in line
               for line in dynamic_section(path).splitlines())


for path in elves:
    if not needs_platform(path):
        continue
    found = dict(resolutions(run(['ldd', path], env=bare_env).stdout.decode()))
    check(os.path.basename(path) + ': finds the platform library beside it by RUNPATH alone',
          found.get('liblumarplatform.so')
          == os.path.join(os.path.realpath(libdir), 'liblumarplatform.so'), found)

# The REXX examples whose library is installed, from the prefix alone.
examples = {'compress-demo.rexx': 'libbrima.so', 'uuencode-demo.rexx': 'libtalvenor.so'}
for example, library in examples.items():
    script = os.path.join(args.source, 'examples', example)
    if not os.path.exists(script) or not os.path.exists(os.path.join(libdir, library)):
        continue
    folder = os.path.join(work, example)
    os.makedirs(folder)
    r = run([args.regina, script, folder], env=rexx_env, cwd=folder)
    check('example %s runs from the prefix' % example, r.returncode == 0,
          r.stdout + r.stderr)

# The installed brima, found on PATH, against PKCompressFile from the installed library.
brima = os.path.join(bindir, 'brima')
if os.path.exists(brima):
    data = b''.join(b'line %d of the installed test\n' % i for i in range(3000))
    with open(os.path.join(work, 'data.txt'), 'wb') as f:
        f.write(data)
    r = run(['brima', '--version'], env=prefix_env)
    check('brima runs from PATH', r.returncode == 0 and r.stdout.startswith(b'brima '), r)
    r = run(['brima', '-o', 'brima.cmp', 'data.txt'], env=prefix_env, cwd=work)
    check('brima compresses from the prefix', r.returncode == 0, r.stderr)
    program = os.path.join(work, 'pk.rexx')
    with open(program, 'w') as f:
        f.write("call RxFuncAdd 'SysLoadCMPFuncs', 'BRIMA', 'SysLoadCMPFuncs'\n"
                "call SysLoadCMPFuncs\n"
                "say PKCompressFile('data.txt', 'rexx.cmp', 'stem.', '1', 'A', 4096)\n")
    r = run([args.regina, program], env=rexx_env, cwd=work)
    check('PKCompressFile from the prefix', r.stdout == b'0\n', r.stdout + r.stderr)
    with open(os.path.join(work, 'brima.cmp'), 'rb') as f, \
            open(os.path.join(work, 'rexx.cmp'), 'rb') as g:
        check('installed brima writes what PKCompressFile writes', f.read() == g.read())
    r = run(['unbrima', '-c', 'brima.cmp'], env=prefix_env, cwd=work)
    check('unbrima restores from the prefix', (r.returncode, r.stdout) == (0, data))
    r = run(['brimacat', 'brima.cmp'], env=prefix_env, cwd=work)
    check('brimacat restores to standard output from the prefix',
          (r.returncode, r.stdout) == (0, data))

# The host editor with LUMAREX: a profile registers a menu item whose macro writes a file,
# and choosing the item runs it.
host = os.path.join(bindir, 'lumar-host')
if os.path.exists(host) and os.path.exists(os.path.join(libdir, 'liblumarex.so')):
    profile = os.path.join(work, 'profile.rexx')
    with open(profile, 'w') as f:
        f.write("call RxFuncAdd 'LUMARExLoadFuncs', 'LUMAREX', 'LUMARExLoadFuncs'\n"
                "call LUMARExLoadFuncs\n"
                "macro = \"/* stamp */ call lineout 'stamp.txt', 'macro ran';"
                " call lineout 'stamp.txt'\"\n"
                "exit LUMARExAddMenuItem('Tools', 'Stamp', macro) \\== 1\n")
    r = run(['lumar-host', '--profile', profile, '--open', '--command', '1', '1500', '--wait'],
            env=prefix_env, cwd=work)
    stamp = os.path.join(work, 'stamp.txt')
    check('the installed host runs a LUMAREX macro', r.returncode == 0 and
          os.path.exists(stamp) and open(stamp).read() == 'macro ran\n', r.stdout + r.stderr)

# Uninstall: exactly the recorded files go; a file of someone else's in the prefix stays.
foreign = os.path.join(libdir, 'someone-elses.so')
with open(foreign, 'w') as f:
    f.write('not ours\n')
r = run([args.cmake, '-DMANIFEST=' + manifest, '-P',
         os.path.join(args.source, 'cmake', 'Uninstall.cmake')])
check('uninstall runs', r.returncode == 0, r.stderr)
left = sorted(os.path.join(folder, name) for folder, _, names in os.walk(prefix)
              for name in names)
check('uninstall removes exactly the recorded files', left == [foreign], left)
check('uninstall removes the folders it created that are left empty, and no other',
      sorted(os.listdir(prefix)) == [args.libdir.split('/')[0]], os.listdir(prefix))

print('%d check(s) failed' % failures if failures else 'all checks passed')
sys.exit(1 if failures else 0)
