#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs every fuzz target built in BUILD for SECONDS each, one after the other, niced, each a
# single process, starting from the seed corpus in fuzz/corpus/<target> and a working corpus
# of its own in BUILD/fuzz-work/<target>/corpus (kept between runs, so later runs go on from
# there). New inputs go only to the working corpus (libFuzzer writes to the first folder it is
# given), never into the committed seed folders. Prints one line per target (executions,
# executions a second, coverage, features) and fails when any target found something; the
# input that did is saved in BUILD/fuzz-work/<target>/artifacts/.
#
# usage: fuzz/run.sh BUILD SECONDS [target...]
set -uo pipefail
build=$(cd "$1" && pwd)
seconds=$2
shift 2
root=$(cd "$(dirname "$0")/.." && pwd)

# Longest input per target. The decoder wants room for several blocks; the compressors grow
# their inputs themselves where they need length, so a short input keeps a run short.
max_len() {
    case $1 in
        decompress) echo 8192 ;;
        compress_best) echo 2048 ;;
        *) echo 4096 ;;
    esac
}

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for bin in "$build"/bin/fuzz_*; do targets+=("${bin##*/fuzz_}"); done
fi

status=0
printf '%-20s %12s %8s %8s %8s %s\n' target executions per-sec cov ft result
for name in "${targets[@]}"; do
    bin=$build/bin/fuzz_$name
    work=$build/fuzz-work/$name
    mkdir -p "$work/corpus" "$work/artifacts"
    nice -n 10 "$bin" -max_total_time="$seconds" -max_len="$(max_len "$name")" \
        -print_final_stats=1 -artifact_prefix="$work/artifacts/" \
        "$work/corpus" "$root/fuzz/corpus/$name" > "$work/log" 2>&1
    rc=$?
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log" | tail -1)
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$work/log" | tail -1)
    cov=$(grep -o 'cov: [0-9]*' "$work/log" | tail -1 | cut -d' ' -f2)
    ft=$(grep -o 'ft: [0-9]*' "$work/log" | tail -1 | cut -d' ' -f2)
    result=clean
    if [ $rc -ne 0 ]; then
        result="FOUND (see $work/log)"
        status=1
    fi
    printf '%-20s %12s %8s %8s %8s %s\n' "$name" "${execs:-?}" "${rate:-?}" "${cov:-?}" "${ft:-?}" \
        "$result"
done
exit $status
