#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The long run: a file larger than 4 GiB through PKCompressFile and PKDecompressFile under the
# real interpreter, with the CRC header. Checked: both calls give "0", the restored file is
# byte for byte the source (cmp), PKCompressFile's stem.1 is the CRC-32 that zlib computes
# over the source while it is written, and PKDecompressFile's stem.1 and stem.4 are that
# CRC's text. Prints sizes, times and throughput; removes its files on every exit.
#
# The source is three parts text (which compresses) to one part pseudo-random bytes (which
# does not), both from a fixed seed, so every run compresses the same bytes.
#
# usage: tests/soak/soak.sh BUILD_DIR WORK_DIR [SIZE_IN_BYTES]   (default 4,500,000,000)
set -euo pipefail
build=$(cd "$1" && pwd)
work=$2
size=${3:-4500000000}
here=$(cd "$(dirname "$0")" && pwd)

mkdir -p "$work"
work=$(cd "$work" && pwd)
src=$work/soak.src
cmp_file=$work/soak.cmp
out=$work/soak.out
trap 'rm -f "$src" "$cmp_file" "$out"' EXIT

# Room for the source, the restored copy and an archive that may not shrink, and some spare.
need_kb=$(( (size * 3) / 1024 + 1024 * 1024 ))
free_kb=$(df -Pk "$work" | awk 'NR == 2 { print $4 }')
if [ "$free_kb" -lt "$need_kb" ]; then
    echo "soak: needs $((need_kb / 1024 / 1024)) GiB free in $work, has $((free_kb / 1024 / 1024)) GiB" >&2
    exit 1
fi

seconds() { date +%s.%N; }
rate() { awk -v b="$1" -v s="$2" 'BEGIN { printf "%.1f MB/s", b / s / 1e6 }'; }

echo "soak: writing $size bytes to $src"
t0=$(seconds)
crc=$(python3 - "$src" "$size" <<'PY'
import random, sys, zlib
name, size = sys.argv[1], int(sys.argv[2])
rng = random.Random(20240611)
words = [b"ledger", b"invoice", b"total", b"carried", b"forward", b"quarter", b"paid", b"due"]
def text_block(n):
    lines, length = [], 0
    while length < n:
        line = b"%d %s %s %d.%02d\n" % (rng.randrange(10**6), rng.choice(words),
                                        rng.choice(words), rng.randrange(10**5), rng.randrange(100))
        lines.append(line)
        length += len(line)
    return b"".join(lines)[:n]
blocks = [text_block(1 << 19) for _ in range(16)]
crc, left = 0, size
with open(name, "wb", buffering=1 << 22) as f:
    while left > 0:
        chunk = (blocks[rng.randrange(16)] + blocks[rng.randrange(16)] + blocks[rng.randrange(16)]
                 + rng.randbytes(1 << 19))[:left]
        f.write(chunk)
        crc = zlib.crc32(chunk, crc)
        left -= len(chunk)
print("%08x" % crc)
PY
)
t1=$(seconds)
echo "soak: source written in $(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.0f", b - a }') s, zlib CRC-32 $crc"

LD_LIBRARY_PATH=$build/lib REGINA_MACROS="$here/../rexx-lib" regina "$here/soak.rexx" "$src" "$cmp_file" "$out" "$crc" | tee "$work/soak.log"
grep -q '^all checks passed' "$work/soak.log"

t2=$(seconds)
cmp "$src" "$out"
t3=$(seconds)
echo "soak: cmp: restored file identical ($(awk -v a="$t2" -v b="$t3" 'BEGIN { printf "%.0f", b - a }') s)"
rm -f "$work/soak.log"
echo "soak: passed"
