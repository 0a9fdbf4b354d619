#!/usr/bin/env bash
# Runs every fuzz target built in BUILD for SECONDS each, one after the other, niced, each a
# single process, starting from the seed corpus in fuzz/corpus/<target> and a working corpus
# of its own in BUILD/fuzz-work/<target> (kept between runs, so later runs go on from there).
# Prints one line per target (executions, coverage, corpus) and fails when any target
# found something; the input that did is saved in BUILD/fuzz-work/<target>/artifacts/.
#
# usage: fuzz/run.sh BUILD SECONDS [target...]
set -uo pipefail
build=$(cd "$1" && pwd)
seconds=$2
shift 2
root=$(cd "$(dirname "$0")/.." && pwd)

# Longest input per target: the decoder and the round trip want room for several blocks.
max_len() {
    case $1 in
        decompress) echo 8192 ;;
        compress_roundtrip | compress_best | compress_fast | compress_parallel | decompress_parallel) echo 16384 ;;
        *) echo 4096 ;;
    esac
}

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for bin in "$build"/bin/fuzz_*; do targets+=("${bin##*/fuzz_}"); done
fi

status=0
printf '%-20s %12s %8s %8s %s\n' target executions cov ft result
for name in "${targets[@]}"; do
    bin=$build/bin/fuzz_$name
    work=$build/fuzz-work/$name
    mkdir -p "$work/corpus" "$work/artifacts"
    nice -n 10 "$bin" -max_total_time="$seconds" -max_len="$(max_len "$name")" \
        -print_final_stats=1 -artifact_prefix="$work/artifacts/" \
        "$work/corpus" "$root/fuzz/corpus/$name" > "$work/log" 2>&1
    rc=$?
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log" | tail -1)
    cov=$(grep -o 'cov: [0-9]*' "$work/log" | tail -1 | cut -d' ' -f2)
    ft=$(grep -o 'ft: [0-9]*' "$work/log" | tail -1 | cut -d' ' -f2)
    result=clean
    if [ $rc -ne 0 ]; then
        result="FOUND (see $work/log)"
        status=1
    fi
    printf '%-20s %12s %8s %8s %s\n' "$name" "${execs:-?}" "${cov:-?}" "${ft:-?}" "$result"
done
exit $status
