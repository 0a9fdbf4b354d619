#!/bin/sh
# SPDX-License-Identifier: MIT
# write_results.sh OUTPUT: the page bench/RESULTS.md, made from what one run of brima_bench
# printed (the file OUTPUT), on standard output. `make bench` runs it after every run, so the
# page always holds the last run; bench/LOG.md is the dated log of what was measured and why.
# BENCH_COMMIT and BENCH_DATE name the commit and the day when they are not the checkout's.
set -eu
output=$1
commit=${BENCH_COMMIT:-$(git -C "$(dirname "$0")" rev-parse --short HEAD 2>/dev/null || echo unknown)}
day=${BENCH_DATE:-$(date -u +%Y-%m-%d)}
cat <<HEAD
# Benchmark results

The last run of \`make bench\`, at commit $commit on $day, as brima_bench printed it
(make bench writes this page; do not edit it). How to run and read it: bench/README.md; what
was measured, tried, kept or left, and why: bench/LOG.md.

\`\`\`
HEAD
cat "$output"
echo '```'
