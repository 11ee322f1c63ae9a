#!/usr/bin/env bash
# run_fuzzer.sh <fuzzer> <seed folder> <work folder> <seconds> [libFuzzer options...]
# Fuzzes from a fresh copy of the seeds, so the seed folder is never changed.
# ZV_FUZZ_SECONDS in the environment overrides <seconds>. The fuzzer's log
# stays in <work folder>.log; a finding is written beside the work folder,
# printed, and fails the run.
set -uo pipefail
fuzzer=$1 seeds=$2 work=$3 seconds=${ZV_FUZZ_SECONDS:-$4}
shift 4
rm -rf "$work" "$work".log "$work"-crash-* "$work"-leak-* "$work"-timeout-* "$work"-oom-*
mkdir -p "$work"
cp "$seeds"/* "$work"/
"$fuzzer" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$work-" "$@" "$work" \
    >"$work".log 2>&1
status=$?
grep -E '^(stat::|Done )' "$work".log
echo "corpus: $(ls "$work" | wc -l) inputs, $(cat "$work"/* | wc -c) bytes (seeds: $(ls "$seeds" | wc -l))"
if [ $status -ne 0 ]; then
    tail -n 60 "$work".log
    ls "$work"-* 2>/dev/null
    exit $status
fi
