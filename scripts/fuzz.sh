#!/usr/bin/env bash
# Builds the libFuzzer targets (preset `fuzz`) and runs each for the given
# number of seconds (default 600), two at a time, from copies of the seed
# corpora in fuzz/corpus/. Each target's grown corpus and log stay in
# build/fuzz/fuzz-work/; a finding is written beside them and fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
bash scripts/setup.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
ZV_FUZZ_SECONDS=$seconds ctest --preset fuzz -j 2 --timeout $((seconds + 900))
