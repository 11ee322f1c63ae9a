#!/usr/bin/env bash
# Builds a native Release build of its own (build/bench) and runs every
# benchmark program in it (bench_*). Arguments go to each program, for
# example --benchmark_filter=packet.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

build=build/bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build"
found=0
for program in "$build"/bench_*; do
  [ -f "$program" ] && [ -x "$program" ] || continue
  found=1
  echo "==== $(basename "$program")"
  "$program" "$@"
done
if [ $found -eq 0 ]; then
  echo "No benchmark programs in $build" >&2
  exit 1
fi
