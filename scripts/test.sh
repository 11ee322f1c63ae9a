#!/usr/bin/env bash
# The whole test command, by stages. Every stage builds what it needs, so any
# one runs alone; with no stage named, all run in this order:
#
#   bash scripts/test.sh [STAGE...]
#
#   stage         what runs                                          13 cores   2 cores
#   format        clang-format over the tree (check_format.sh)           2 s        1 s
#   native        native build, its ctest                               44 s    2.7 min
#   asan          native build with ASan+UBSan, its ctest               44 s    2.6 min
#   tsan          native build with TSan, its ctest                     37 s    2.1 min
#   coverage      the product's line and branch coverage (coverage.sh)  43 s    2.2 min
#   fuzz          each libFuzzer target for 30 s, the seed checks       39 s    2.6 min
#   win32         32-bit Windows build (clang: what ships), its ctest   109 s      5 min
#                 under Wine; what ships built with GCC too
#   soak          zvsoak under ASan (a minute clean, three with       5.3 min    5.3 min
#                 faults beside the others, one with a field
#                 recording) and under Wine (a minute each)
#   second-build  what ships built again elsewhere, compared byte       17 s     41 s
#                 for byte
#   all                                                                ~11 min   ~23 min
#
#   win32-gcc     (only when named) the whole tree built with GCC, its
#                 ctest under Wine                                      60 s      6 min
#
# Figures from fresh clones run side by side on one 15-core machine, one
# pinned to 13 cores (654 s) and one to 2 (1,396 s, about 23 minutes). The
# soak is mostly fixed run time (six minutes of zvsoak, of which the three-
# minute fault run goes beside the rest); the rest scales with the cores.
# Under ASan the fault soak runs three minutes: with faults the stand-ins'
# queues and buffers reach their largest sizes over the first cycles, a step
# of a few kilobytes that then stays flat, which a short run's slope cannot
# tell from a trend.
#
# Each stage's time and the total are printed at the end, before the closing
# line. CMAKE_BUILD_PARALLEL_LEVEL and CTEST_PARALLEL_LEVEL limit the build
# and the tests (default: every core), for a machine shared with others.
set -euo pipefail
cd "$(dirname "$0")/.."

all_stages=(format native asan tsan coverage fuzz win32 soak second-build)
# Stages that run only when named.
extra_stages=(win32-gcc)
jobs=${CTEST_PARALLEL_LEVEL:-$(nproc)}

usage() {
  awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0"
}

run_preset() {
  local preset=$1
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset" -j "$jobs"
}

build_win32() {
  cmake --preset win32 >/dev/null
  cmake --build --preset win32
}

stage_format() { bash scripts/check_format.sh; }
stage_native() { run_preset native; }
stage_asan() { run_preset native-asan; }
stage_tsan() { run_preset native-tsan; }
stage_coverage() { CTEST_PARALLEL_LEVEL=$jobs bash scripts/coverage.sh; }
stage_fuzz() {
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz
  ZV_FUZZ_SECONDS=30 ctest --preset fuzz -j "$jobs"
}
stage_win32() {
  build_win32
  # shellcheck source=scripts/wine-env.sh
  source scripts/wine-env.sh
  ctest --preset win32 -j "$jobs"
  # What ships, built with GCC too (what ships is clang's), so that it stays
  # free of warnings there; its tests run in the win32-gcc stage.
  cmake --preset win32-gcc >/dev/null
  cmake --build --preset win32-gcc --target zvPlugin zvhost HCNetSDK PlayCtrl
}
# The whole tree with GCC and its tests under Wine, in a Wine prefix of its
# own: not in the default run, to keep the test command within half an hour
# on two cores.
stage_win32-gcc() {
  cmake --preset win32-gcc >/dev/null
  cmake --build --preset win32-gcc
  (export WINEPREFIX=$PWD/build/win32-gcc/wineprefix
   # shellcheck source=scripts/wine-env.sh
   source scripts/wine-env.sh
   ctest --preset win32-gcc -j "$jobs")
}
# The soak runs are mostly waiting (each keeps about half a core busy): the
# three-minute fault run goes side by side with the others, built first.
stage_soak() {
  local preset
  for preset in native-asan win32; do
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" --target zvsoak
  done
  local faults_log=build/soak/faults-run.log status=0
  mkdir -p build/soak
  bash scripts/soak.sh 3 --target native-asan --faults --no-build >"$faults_log" 2>&1 &
  local faults_run=$!
  bash scripts/soak.sh 1 --target native-asan --clean --no-build || status=1
  bash scripts/soak.sh 1 --target native-asan --recording --no-build || status=1
  bash scripts/soak.sh 1 --target win32 --no-build || status=1
  wait "$faults_run" || status=1
  cat "$faults_log"
  return $status
}
stage_second-build() {
  build_win32
  # The tests run on uncommitted work too: its kits are made, marked as not a release.
  bash scripts/second_build.sh --allow-modified build/win32
}

stages=()
for name in "$@"; do
  case "$name" in
    -h|--help) usage; exit 0 ;;
  esac
  known=0
  for stage in "${all_stages[@]}" "${extra_stages[@]}"; do [ "$stage" = "$name" ] && known=1; done
  if [ $known -eq 0 ]; then
    echo "test.sh: no stage $name (stages: ${all_stages[*]}; only when named: ${extra_stages[*]})" >&2
    exit 1
  fi
  stages+=("$name")
done
[ ${#stages[@]} -eq 0 ] && stages=("${all_stages[@]}")

times=()
current=""
started_all=$SECONDS
print_times() {
  [ ${#times[@]} -eq 0 ] && [ -z "$current" ] && return
  echo "==== stage times"
  local line
  for line in "${times[@]}"; do echo "$line"; done
  [ -n "$current" ] && printf '%-13s FAILED after %d s\n' "$current" $((SECONDS - stage_started))
  printf '%-13s %d s\n' total $((SECONDS - started_all))
}
trap 'status=$?; [ $status -ne 0 ] && print_times; exit $status' EXIT

bash scripts/setup.sh
# A shallow clone cannot count its build number: deepen it from its origin
# when that is reachable; otherwise the configure step says how to give it.
if [ "$(git rev-parse --is-shallow-repository 2>/dev/null)" = true ]; then
  git fetch -q --unshallow || true
fi
for stage in "${stages[@]}"; do
  echo "==== $stage"
  current=$stage
  stage_started=$SECONDS
  "stage_$stage"
  times+=("$(printf '%-13s %d s' "$stage" $((SECONDS - stage_started)))")
  current=""
done
print_times
echo "All test runs passed."
