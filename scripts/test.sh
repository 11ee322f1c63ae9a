#!/usr/bin/env bash
# Builds and runs every test: native (plain, ASan+UBSan, TSan), the product's
# line and branch coverage over the native tests, the libFuzzer targets for 30
# seconds each, the 32-bit Windows build under Wine, the mixed-load soak for a
# minute under ASan and under Wine (clean and with faults), and a second build
# of what ships, elsewhere, compared byte for byte.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
echo "==== format"
bash scripts/check_format.sh

run_preset() {
  local preset=$1
  echo "==== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset" -j "$(nproc)"
}

run_preset native
run_preset native-asan
# The mixed-load soak for a minute (two cycles), clean; with faults for three
# minutes (six cycles): with faults the stand-ins' queues and buffers reach
# their largest sizes over the first cycles, a step of a few kilobytes that
# then stays flat, which a short run's slope cannot tell from a trend.
bash scripts/soak.sh 1 --target native-asan --clean
bash scripts/soak.sh 3 --target native-asan --faults
run_preset native-tsan
echo "==== coverage"
bash scripts/coverage.sh
echo "==== fuzz"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
ZV_FUZZ_SECONDS=30 ctest --preset fuzz -j "$(nproc)"
cmake --preset win32 >/dev/null
cmake --build --preset win32
source scripts/wine-env.sh
echo "==== win32"
ctest --preset win32 -j "$(nproc)"
bash scripts/soak.sh 1 --target win32
echo "==== second build"
# The tests run on uncommitted work too: its kits are made, marked as not a release.
bash scripts/second_build.sh --allow-modified build/win32
echo "All test runs passed."
