# SPDX-License-Identifier: MIT
"""Every failing call, one at a time: the command and the REXX functions under the fault
injector (fault_injector.c).

For each job (a brima run, or one REXX call under the real interpreter) and each kind of call
(read, write, fsync, close, rename, link, fchown), one run counts the calls the job makes on
its files; then the job runs again once for every N up to that count, with the Nth call
failing with EIO, and once more with ENOSPC. After every run:
- the source is intact (and, with --rm, still there unless the run succeeded, and always
  after a failed sync);
- success ("0", exit status 0) comes only with a complete and right destination, and never
  after a failed write; a failure (a REXX result other than "0", exit status 1) comes from
  the command with a message that gives the system's reason, and from PKCompressFile and
  PKDecompressFile as "20" for a failed read and "21" for a failed write or close;
- the destination is what the README promises: for the command exactly as it was (an old file
  overwritten with -f keeps its bytes) or complete and right, and no temporary file is left;
  for the REXX functions and standard output, written in place, as it was or a prefix of the
  right result (a listing: the lines of the files that were read), and a BRIMA file cut
  short keeps the placeholder CRC FF FF FF FF; a pipe holds what went out before the failure,
  a prefix of the right stream.
Before them, one run without renameat2's flags (the link way of putting a result in place)
has an output appear while brima works: it is kept, and the result refused.

  python3 injected_faults.py --brima B --regina R --lib L --injector I --scratch D"""

import argparse
import concurrent.futures
import errno
import os
import random
import shutil
import subprocess
import sys
import time

parser = argparse.ArgumentParser(description=__doc__)
for option in ('brima', 'regina', 'lib', 'injector', 'scratch'):
    parser.add_argument('--' + option, required=True)
parser.add_argument('--workers', type=int, default=4)
args = parser.parse_args()

CALLS = ('read', 'write', 'fsync', 'close', 'rename', 'link', 'fchown')
ERRORS = ('EIO', 'ENOSPC')
PLACEHOLDER = b'\xff\xff\xff\xff'
HEADER_WORDS = bytes.fromhex('0000000C00000009')
OLD_BYTES = b'an older file that a failed run must leave alone\n'

scratch = os.path.realpath(args.scratch)
shutil.rmtree(scratch, ignore_errors=True)
os.makedirs(scratch)


def sample_text(seed, size):
    """Text that compresses to a third or so: words from a small vocabulary, with numbers."""
    rng = random.Random(seed)
    words = ['file', 'stream', 'block', 'window', 'copy', 'literal', 'header', 'disk', 'write',
             'read', 'error', 'space', 'the', 'of', 'and', 'a', 'to']
    out = bytearray()
    while len(out) < size:
        out += (' '.join(rng.choice(words) for _ in range(12)) +
                ' %d\n' % rng.randrange(10 ** 6)).encode()
    return bytes(out[:size])


# Sizes that make a job a few reads and writes of the 256 KiB stdio and staging blocks.
DATA = {'a.txt': sample_text(1, 1_500_000), 'b.txt': sample_text(2, 300_000),
        'c.txt': sample_text(3, 5_000), 'e.txt': b'',
        # Large enough for one file's compression on several threads.
        'd.txt': sample_text(4, 4_500_000)}

REXX_PROGRAM = os.path.join(scratch, 'call.rexx')
with open(REXX_PROGRAM, 'w') as f:
    f.write("""parse arg function a1 a2
call RxFuncAdd 'SysLoadCMPFuncs', 'BRIMA', 'SysLoadCMPFuncs'
call SysLoadCMPFuncs
call RxFuncAdd 'SysLoadUUFuncs', 'TALVENOR', 'SysLoadUUFuncs'
call SysLoadUUFuncs
select
  when function = 'PKCompressFile' then r = PKCompressFile(a1, a2, 'st.')
  when function = 'PKDecompressFile' then r = PKDecompressFile(a1, a2, 'st.', '1')
  when function = 'UUEncode' then r = UUEncode(a1, 'sent.bin', a2)
  when function = 'UUDecode' then r = UUDecode(a1)
end
say 'result' r
""")


def run(command, cwd, env_extra=None, stdout=subprocess.PIPE, fed=None):
    """Runs the command; `fed`, when given, comes through a pipe on standard input."""
    env = dict(os.environ)
    env['LD_LIBRARY_PATH'] = args.lib
    env['BRIMA_THREADS'] = '1'
    env.update(env_extra or {})
    return subprocess.run(command, cwd=cwd, env=env, input=fed,
                          stdin=subprocess.DEVNULL if fed is None else None, stdout=stdout,
                          stderr=subprocess.PIPE, check=False)


def clean_run(command, cwd):
    result = run(command, cwd)
    if result.returncode != 0:
        sys.exit('reference run failed: %r\n%s' % (command, result.stderr.decode()))
    return result


# References made once, without the injector: the compressed and uuencoded forms.
reference_dir = os.path.join(scratch, 'reference')
os.makedirs(reference_dir)
for name, data in DATA.items():
    with open(os.path.join(reference_dir, name), 'wb') as f:
        f.write(data)
clean_run([args.brima, '-k', 'a.txt', 'b.txt', 'c.txt', 'd.txt', 'e.txt'], reference_dir)
clean_run([args.regina, REXX_PROGRAM, 'UUEncode', 'b.txt', 'b.uu'], reference_dir)
REFERENCE = {}
for name in os.listdir(reference_dir):
    with open(os.path.join(reference_dir, name), 'rb') as f:
        REFERENCE[name] = f.read()
REFERENCE['sent.bin'] = DATA['b.txt']
REFERENCE['sums'] = clean_run([args.brima, '--crc', 'a.txt', 'b.txt'], reference_dir).stdout
REFERENCE['list'] = clean_run([args.brima, '-l', 'a.txt.cmp', 'b.txt.cmp'], reference_dir).stdout
LISTINGS = ('sums', 'list')


class Job:
    """One job: the files it starts from, its command, and what its outcome must be."""

    def __init__(self, name, files, command, rexx=False, stdout_name=None, outputs=(),
                 sources=(), removes_sources=False, failure_results=None, env=None,
                 piped=False):
        self.name = name
        self.files = files              # name -> bytes, laid out before each run
        self.command = command          # run in the job's folder
        self.rexx = rexx                # a REXX call: the result is printed, not the status
        self.stdout_name = stdout_name  # standard output goes to this file of the folder
        self.outputs = outputs          # names whose right content is REFERENCE[name]
        self.sources = sources          # names that must stay as laid out
        self.removes_sources = removes_sources
        # REXX: the results a failure of each kind of call may give (any but "0" when absent)
        self.failure_results = failure_results or {}
        self.env = env or {}
        # Standard input a pipe fed with the first source, standard output a pipe whose bytes
        # are kept as stdout_name: what went out before a failure cannot be taken back.
        self.piped = piped


def brima_job(name, options, sources, outputs, old=(), stdout_name=None, env=None):
    files = {s: REFERENCE[s] for s in sources}
    files.update({o: OLD_BYTES for o in old})
    return Job(name, files, [args.brima] + options + list(sources), stdout_name=stdout_name,
               outputs=outputs, sources=sources, removes_sources='--rm' in options, env=env)


# What PKCompressFile and PKDecompressFile answer when a call of each kind fails: their
# source is all they read, their destination all they write (a failed close of the source
# loses nothing, and may give "0").
PK_FAILURES = {'read': {'20'}, 'write': {'21'}, 'fsync': {'21'}, 'close': {'21'}}


def rexx_job(name, function, source, destination, failure_results=None, env=None):
    files = {source: REFERENCE[source], destination: OLD_BYTES}
    return Job(name, files, [args.regina, REXX_PROGRAM, function, source, destination],
               rexx=True, outputs=(destination,), sources=(source,),
               failure_results=failure_results, env=env)


JOBS = [
    brima_job('compress over an old file (-f)', ['-f'], ('a.txt',), ('a.txt.cmp',),
              old=('a.txt.cmp',)),
    brima_job('restore', ['-d'], ('b.txt.cmp',), ('b.txt',)),
    brima_job('restore over an old file (-f)', ['-d', '-f'], ('b.txt.cmp',), ('b.txt',),
              old=('b.txt',)),
    brima_job('compress to standard output', ['-c'], ('a.txt',), ('a.txt.cmp',),
              stdout_name='a.txt.cmp'),
    brima_job('restore to standard output', ['-dc'], ('b.txt.cmp',), ('b.txt',),
              stdout_name='b.txt'),
    # The header's CRC from a pipe into a pipe: through the spool, a file in the job's TMPDIR.
    Job('compress a pipe into a pipe (the spool)', {'a.txt': REFERENCE['a.txt']}, [args.brima],
        stdout_name='a.txt.cmp', outputs=('a.txt.cmp',), sources=('a.txt',), piped=True),
    brima_job('compress --rm', ['--rm'], ('a.txt',), ('a.txt.cmp',)),
    brima_job('compress --rm without renameat2 flags', ['--rm'], ('a.txt',), ('a.txt.cmp',),
              env={'FAULT_NO_RENAME_FLAGS': '1'}),
    brima_job('restore --rm', ['-d', '--rm'], ('b.txt.cmp',), ('b.txt',)),
    brima_job('test (-t)', ['-t'], ('a.txt.cmp', 'b.txt.cmp'), ()),
    brima_job('CRC listing (--crc)', ['--crc'], ('a.txt', 'b.txt'), ('sums',),
              stdout_name='sums'),
    brima_job('listing (-l)', ['-l'], ('a.txt.cmp', 'b.txt.cmp'), ('list',), stdout_name='list'),
    brima_job('compress four files -T 4', ['-T', '4'], ('a.txt', 'b.txt', 'c.txt', 'e.txt'),
              ('a.txt.cmp', 'b.txt.cmp', 'c.txt.cmp', 'e.txt.cmp')),
    brima_job('compress one file on 4 threads (-T 4)', ['-T', '4'], ('d.txt',), ('d.txt.cmp',)),
    brima_job('restore one file on 4 threads (-T 4)', ['-d', '-T', '4'], ('d.txt.cmp',),
              ('d.txt',)),
    brima_job('restore four files -T 4', ['-d', '-T', '4'],
              ('a.txt.cmp', 'b.txt.cmp', 'c.txt.cmp', 'e.txt.cmp'),
              ('a.txt', 'b.txt', 'c.txt', 'e.txt')),
    rexx_job('PKCompressFile', 'PKCompressFile', 'a.txt', 'a.txt.cmp', PK_FAILURES),
    rexx_job('PKCompressFile on 4 threads', 'PKCompressFile', 'd.txt', 'd.txt.cmp', PK_FAILURES,
             env={'BRIMA_THREADS': '4'}),
    rexx_job('PKDecompressFile', 'PKDecompressFile', 'b.txt.cmp', 'b.txt', PK_FAILURES),
    rexx_job('UUEncode', 'UUEncode', 'b.txt', 'b.uu'),
    # UUDecode writes the name its begin line gives.
    Job('UUDecode', {'b.uu': REFERENCE['b.uu'], 'sent.bin': OLD_BYTES},
        [args.regina, REXX_PROGRAM, 'UUDecode', 'b.uu'], rexx=True, outputs=('sent.bin',),
        sources=('b.uu',)),
]


def lay_out(job, folder):
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for name, data in job.files.items():
        with open(os.path.join(folder, name), 'wb') as f:
            f.write(data)


def run_job(job, folder, call, at, error):
    """Runs the job once under the injector; returns the run, the calls that counted and
    whether the Nth was failed."""
    lay_out(job, folder)
    report = folder + '.report'
    env = {'LD_PRELOAD': args.injector, 'FAULT_CALL': call, 'FAULT_AT': str(at),
           'FAULT_ERRNO': error, 'FAULT_SCOPE': folder, 'FAULT_REPORT': report,
           'TMPDIR': folder}  # a spool for standard output is a file of the job too
    env.update(job.env)
    if job.piped:
        result = run(job.command, folder, env, fed=job.files[job.sources[0]])
        with open(os.path.join(folder, job.stdout_name), 'wb') as out:
            out.write(result.stdout)
    elif job.stdout_name is not None:
        with open(os.path.join(folder, job.stdout_name), 'wb') as out:
            result = run(job.command, folder, env, stdout=out)
    else:
        result = run(job.command, folder, env)
    try:
        with open(report) as f:
            counted, injected = (int(word) for word in f.read().split())
    except (OSError, ValueError):
        counted, injected = -1, 0
    return result, counted, injected


def read_file(folder, name):
    try:
        with open(os.path.join(folder, name), 'rb') as f:
            return f.read()
    except OSError:
        return None


def keeps_placeholder(data):
    """A BRIMA file left by a failure: the header words and the placeholder CRC (or less of
    them), whatever the stream behind them holds."""
    return data[:12] == (HEADER_WORDS + PLACEHOLDER)[:len(data[:12])]


REASONS = {'EIO': os.strerror(errno.EIO), 'ENOSPC': os.strerror(errno.ENOSPC)}


def judge(job, result, folder, call, error, injected):
    """The faults in one run's outcome, as a list of texts (empty when all is as promised)."""
    faults = []
    stderr = result.stderr.decode(errors='replace')
    if job.rexx:
        lines = [l for l in result.stdout.decode(errors='replace').split('\n')
                 if l.startswith('result ')]
        answer = lines[-1].split()[1] if lines and len(lines[-1].split()) > 1 else None
        if answer is None:
            return ['no REXX result (status %d): %s' % (result.returncode, stderr.strip())]
        succeeded = answer == '0'
        allowed = job.failure_results.get(call)
        if not succeeded and allowed is not None and answer not in allowed:
            faults.append('result "%s" for a failed %s, not %s' % (answer, call, sorted(allowed)))
    else:
        if result.returncode not in (0, 1):
            faults.append('exit status %d' % result.returncode)
        succeeded = result.returncode == 0
        if not succeeded and not ('brima:' in stderr and REASONS[error] in stderr):
            faults.append('failure without a message that gives the reason')
    # Every write the job makes is of its own output: a failed one is never a success. (A
    # read may fail harmlessly: stdio's seek reads ahead of the position it seeks to, and
    # seeks without that read when it fails; what a failed read cost shows in the files.)
    if injected and call == 'write' and succeeded:
        faults.append('a failed write, and yet success')
    if result.returncode < 0:
        faults.append('killed by signal %d' % -result.returncode)

    for name in job.sources:
        data = read_file(folder, name)
        # --rm removes a source once its result is in place and synced: never after a failed
        # sync, whatever the exit status says.
        if data is None and job.removes_sources and succeeded and not (
                call == 'fsync' and injected):
            continue
        if data != job.files[name]:
            faults.append('source %s %s' % (name, 'gone' if data is None else 'changed'))

    for name in job.outputs:
        data = read_file(folder, name)
        right = REFERENCE[name]
        before = job.files.get(name)
        if data == right:
            continue
        if succeeded:
            faults.append('success, but %s is %s' % (
                name, 'missing' if data is None else 'wrong (%d bytes)' % len(data)))
        elif data == before:
            continue
        elif name in LISTINGS:
            # A listing: the lines of the files that could be read, in order.
            lines, rest = data.splitlines(True), iter(right.splitlines(True))
            if not all(line in rest for line in lines):
                faults.append('failed, and the listing holds lines of no file')
        elif job.rexx or job.stdout_name is not None:
            # Written in place: what came before the failure, never a valid-looking CRC.
            if data is None or (job.piped and right.startswith(data)):
                continue
            if name.endswith('.cmp'):
                if not keeps_placeholder(data):
                    faults.append('failed, and %s (%d bytes) has no '
                                  'placeholder CRC' % (name, len(data)))
            elif not right.startswith(data):
                faults.append('failed, and %s (%d bytes) is no prefix of the result'
                              % (name, len(data)))
        else:
            faults.append('failed, and %s is %s' % (
                name, 'gone' if data is None else 'neither as it was nor complete'))

    expected = set(job.files) | set(job.outputs)
    left = sorted(set(os.listdir(folder)) - expected)
    if left:
        faults.append('left behind: %s' % ', '.join(left))
    return faults


def one_run(job, index, call, at, error):
    folder = os.path.join(scratch, 'runs', '%02d-%s-%d-%s' % (index, call, at, error))
    result, _, injected = run_job(job, folder, call, at, error)
    faults = judge(job, result, folder, call, error, injected)
    if not injected:
        faults.append('call %d was never made' % at)
    if not faults:
        shutil.rmtree(folder, ignore_errors=True)
        os.remove(folder + '.report')
    return job, call, at, error, faults, result


# The exit status that tells CTest the test could not run here (SKIP_RETURN_CODE).
SKIPPED = 77


def appeared_without_rename_flags():
    """On a file system without RENAME_NOREPLACE, an output that another program makes while
    brima works is kept all the same (the link that puts the result in place fails on it), and
    the result is refused. The faults found, as a list of texts."""
    folder = os.path.join(scratch, 'appeared')
    os.makedirs(folder)
    report = folder + '.report'
    env = dict(os.environ, LD_LIBRARY_PATH=args.lib, LD_PRELOAD=args.injector,
               FAULT_NO_RENAME_FLAGS='1', FAULT_CALL='link', FAULT_AT='0', FAULT_SCOPE=folder,
               FAULT_REPORT=report)
    data = REFERENCE['a.txt']
    proc = subprocess.Popen([args.brima, '-o', 'out.cmp'], cwd=folder, env=env,
                            stdin=subprocess.PIPE, stderr=subprocess.PIPE)
    proc.stdin.write(data[:len(data) // 2])
    proc.stdin.flush()
    while not [n for n in os.listdir(folder) if n.startswith('.')] and proc.poll() is None:
        time.sleep(0.01)
    with open(os.path.join(folder, 'out.cmp'), 'wb') as f:
        f.write(OLD_BYTES)
    proc.stdin.write(data[len(data) // 2:])
    proc.stdin.close()
    err = proc.stderr.read().decode(errors='replace')
    proc.wait()
    with open(report) as f:
        links = int(f.read().split()[0])
    faults = []
    if links != 1:
        faults.append('%d links made, not the one of the other way' % links)
    if proc.returncode != 1 or 'already exists; not overwritten' not in err:
        faults.append('status %d, and no refusal: %s' % (proc.returncode, err.strip()))
    if read_file(folder, 'out.cmp') != OLD_BYTES:
        faults.append('the output that appeared is replaced')
    if os.listdir(folder) != ['out.cmp']:
        faults.append('left behind: %s' % ', '.join(sorted(os.listdir(folder))))
    return faults


def main():
    # A kernel that refuses a seccomp filter leaves nothing to inject with.
    probe = run([args.brima, '--version'], scratch,
                {'LD_PRELOAD': args.injector, 'FAULT_CALL': 'read', 'FAULT_SCOPE': scratch})
    if probe.returncode == 125 and b'refused' in probe.stderr:
        print('skipped: ' + probe.stderr.decode(errors='replace').strip())
        sys.exit(SKIPPED)
    appeared = appeared_without_rename_flags()
    for fault in appeared:
        print('FAIL an output that appears meanwhile, without renameat2 flags: ' + fault)
    counts = {}
    for index, job in enumerate(JOBS):
        folder = os.path.join(scratch, 'count', '%02d' % index)
        for call in CALLS:
            result, counted, _ = run_job(job, folder + '-' + call, call, 0, 'EIO')
            faults = judge(job, result, folder + '-' + call, call, 'EIO', False)
            if counted < 0 or faults:
                print('FAIL %s: the counting run of %s went wrong: %s %s'
                      % (job.name, call, faults, result.stderr.decode(errors='replace')))
                sys.exit(1)
            counts[(index, call)] = counted
        print('%-36s %s' % (job.name, ' '.join('%s %d' % (c, counts[(index, c)])
                                               for c in CALLS)))

    tasks = [(job, index, call, at, error) for index, job in enumerate(JOBS) for call in CALLS
             for at in range(1, counts[(index, call)] + 1) for error in ERRORS]
    failures = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.workers) as pool:
        for job, call, at, error, faults, result in pool.map(lambda t: one_run(*t), tasks):
            if faults:
                failures += 1
                print('FAIL %s, %s call %d fails with %s: %s\n     stderr: %s' % (
                    job.name, call, at, error, '; '.join(faults),
                    result.stderr.decode(errors='replace').strip()[:300]))
    print('%d runs, %d with faults' % (len(tasks), failures))
    sys.exit(1 if failures or appeared else 0)


main()
