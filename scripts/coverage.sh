#!/usr/bin/env bash
# Line and branch coverage of the product's own code, everything that goes
# into the plug-in (dll/ core/ catalogue/ xmlrpc/ live/ playback/), over the
# native tests: builds the coverage preset (unoptimised, counted), runs its
# tests from zero counts and prints the figures, file by file, for lines and
# for branches (the lines that hold a branch never taken). Branches that only
# an exception takes, and those gcov finds on no line of code, are left out.
# build/coverage/coverage.html shows the lines and branches themselves.
#   bash scripts/coverage.sh
set -euo pipefail
cd "$(dirname "$0")/.."
command -v gcovr >/dev/null || { echo "coverage.sh: gcovr is missing (Debian package gcovr)" >&2; exit 1; }
build=build/coverage
cmake --preset coverage >/dev/null
cmake --build --preset coverage
find "$build" -name '*.gcda' -delete
ctest --preset coverage -j "${CTEST_PARALLEL_LEVEL:-$(nproc)}"
filters=()
for folder in dll core catalogue xmlrpc live playback; do filters+=(--filter "$folder/"); done
# The data files are searched for in the build folder only: the tree also
# holds Wine's prefix, whose links lead to / and its ever-changing /proc.
gcovr --root . --object-directory "$build" -j "$(nproc)" "${filters[@]}" \
      --exclude-throw-branches --exclude-unreachable-branches \
      --json "$build/coverage.json" --html-details "$build/coverage.html" "$build"
gcovr --add-tracefile "$build/coverage.json" --root . --txt -
gcovr --add-tracefile "$build/coverage.json" --root . --branches --txt - --print-summary
