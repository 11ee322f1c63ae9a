#!/usr/bin/env bash
# Builds a native Release build of its own (build/bench) and runs every
# benchmark program in it (bench_*). Arguments go to each program, for
# example --benchmark_filter=packet. bench_catalogue prints the catalogue's
# table (net_deviceQuery against the plain writer and xmlrpc-c) and writes it to
# build/bench/results.md.
#
# Then the 32-bit product: the DLL of this tree as it ships (build/bench/win32,
# clang and lld) against the same tree built with GCC (build/bench/win32-gcc),
# and against the one of commit a358775, the 1.0 release (build/bench/baseline,
# GCC), timed side by side under Wine by bench_catalogue_dll.exe (the
# catalogue) and bench_export_dll.exe (the exports' own cost with the log
# off); their tables are printed and added to build/bench/results.md.
# --no-wine, as the first argument, leaves this part out.
set -euo pipefail
cd "$(dirname "$0")/.."
wine_part=1
if [ "${1:-}" = "--no-wine" ]; then
  wine_part=0
  shift
fi
bash scripts/setup.sh

# The benchmarks' own dependency, not the tests': xmlrpc-c's C library.
if ! dpkg-query -W -f='${Status}' libxmlrpc-core-c3-dev 2>/dev/null | grep -q 'install ok installed'; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "The benchmarks need libxmlrpc-core-c3-dev; install it as root, for example:" >&2
    echo "  sudo apt-get install libxmlrpc-core-c3-dev" >&2
    exit 1
  fi
  echo "Installing: libxmlrpc-core-c3-dev"
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq libxmlrpc-core-c3-dev >/dev/null
fi

build=build/bench
rm -f "$build/results.md"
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
[ $wine_part -eq 1 ] || exit 0

echo "==== bench_catalogue_dll and bench_export_dll (32-bit, under Wine)"
windows=$build/win32
cmake -S . -B "$windows" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/clang-mingw-i686.cmake" \
  -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$windows" --target zvPlugin bench_catalogue_dll bench_export_dll
# The same tree built the old way, with GCC and GNU ld.
gcc_windows=$build/win32-gcc
cmake -S . -B "$gcc_windows" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-i686.cmake" \
  -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$gcc_windows" --target zvPlugin

# The released DLL, from that commit's files in a folder of their own. Only
# the DLL is built: it takes the stand-ins that the benchmark program loads
# from its own folder.
baseline_commit=a358775
baseline=$build/baseline
if [ "$(cat "$baseline/commit" 2>/dev/null)" != "$baseline_commit" ] ||
   [ ! -f "$baseline/win32/zvPlugin.dll" ]; then
  rm -rf "$baseline"
  mkdir -p "$baseline/src"
  git archive "$baseline_commit" | tar -x -C "$baseline/src"
  cmake -S "$baseline/src" -B "$baseline/win32" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/$baseline/src/cmake/mingw-i686.cmake" \
    -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$baseline/win32" --target zvPlugin
  echo "$baseline_commit" >"$baseline/commit"
fi

source scripts/wine-env.sh
commit=$(git rev-parse --short HEAD)
[ -z "$(git status --porcelain --untracked-files=no)" ] || commit="$commit with changes"
load_before=$(uptime)
new_dll=$(winepath -w "$PWD/$windows/zvPlugin.dll")
gcc_dll=$(winepath -w "$PWD/$gcc_windows/zvPlugin.dll")
old_dll=$(winepath -w "$PWD/$baseline/win32/zvPlugin.dll")
# Through the check that the benchmark ran to its end (its goals line): a
# crash under Wine can exit with 0.
wine_run=$PWD/tests/support/wine_run.py
run_bench() {
  (cd "$windows" && WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winedbg.exe=d" \
    python3 "$wine_run" --closing 'Goals: .*' -- bench_catalogue_dll.exe "$@")
}
compiler_table=$(run_bench --same-tree "clang=$new_dll" "gcc=$gcc_dll")
table=$(run_bench "new=$new_dll" "$baseline_commit=$old_dll")
# The log stays off for the exports' costs, whatever the caller's environment.
exports=$(cd "$windows" && env -u ZV_LOG -u ZV_LOG_FILE -u ZV_LOG_MAX_KB \
  WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winedbg.exe=d" \
  python3 "$wine_run" --closing 'Goal: .*' -- \
  bench_export_dll.exe "new=$new_dll" "$baseline_commit=$old_dll")
load_after=$(uptime)
section="## 32-bit DLL under Wine

This tree ($commit) as shipped (clang and lld), against the same tree built
with GCC and GNU ld; rows/s over interleaved rounds, and the shortest and
longest single call.

$compiler_table

This tree as shipped, against the DLL of $baseline_commit.

$table

The exports' own cost with the field log off, nanoseconds a call (median of
the rounds); the goal is at most 1.3 x $baseline_commit's for each:

$exports

Machine load before: $load_before
Machine load after: $load_after"
echo "$section"
{
  [ -f "$build/results.md" ] || echo "# Catalogue benchmark"
  echo
  echo "$section"
} >>"$build/results.md"
echo "(added to $build/results.md)"
