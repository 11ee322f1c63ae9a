#!/usr/bin/env bash
# Which of the plug-in's lines and branches the fuzz corpora reach: builds the
# libFuzzer targets with clang's source-based coverage in
# build/fuzz-coverage, replays every target's seeds once (or the corpora of
# the same names under the folder given, such as build/fuzz/fuzz-work after
# scripts/fuzz.sh) and prints llvm-cov's report of the product's own files.
# The line-by-line listing, with the counts of both sides of every branch,
# is left in build/fuzz-coverage/listing.txt.
#   bash scripts/fuzz_coverage.sh [corpus folder]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
corpora=${1:-}
[ -z "$corpora" ] || corpora=$(cd "$corpora" && pwd)
bash scripts/setup.sh
build=build/fuzz-coverage
flags="-fprofile-instr-generate -fcoverage-mapping"
cmake -S . -B $build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DZV_SANITIZE=fuzzer -DCMAKE_C_FLAGS="$flags" \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS=-fprofile-instr-generate \
    -DCMAKE_SHARED_LINKER_FLAGS=-fprofile-instr-generate >/dev/null
cmake --build $build
rm -rf $build/profiles && mkdir -p $build/profiles

# Each ctest entry names its fuzzer, seeds and options (fuzz/CMakeLists.txt).
objects=(-object "$build/libzvPlugin.so")
while IFS=$'\t' read -r fuzzer seeds options; do
    name=$(basename "$fuzzer")
    corpus=$seeds
    [ -z "$corpora" ] || corpus="$corpora/${name#fuzz_}"
    [ -d "$corpus" ] || { echo "fuzz_coverage.sh: no corpus $corpus" >&2; exit 1; }
    # shellcheck disable=SC2086  # the options are separate words
    LLVM_PROFILE_FILE="$root/$build/profiles/$name-%m-%p.profraw" ASAN_OPTIONS=detect_leaks=0 \
        "$fuzzer" -runs=0 $options "$corpus" >"$build/profiles/$name.log" 2>&1
    echo "$name: $(ls "$corpus" | wc -l) inputs replayed"
    objects+=(-object "$fuzzer")
done < <(ctest --test-dir $build -N --show-only=json-v1 | python3 -c '
import json, sys
for test in json.load(sys.stdin)["tests"]:
    command = test["command"]  # bash run_fuzzer.sh fuzzer seeds work seconds options...
    print(command[2], command[3], " ".join(command[6:]), sep="\t")')

llvm-profdata merge -sparse $build/profiles/*.profraw -o $build/fuzz.profdata
product="^$root/(standin|fuzz|tests|tools|bench|samples|stb)/|^/usr/"
llvm-cov show "${objects[@]}" -instr-profile=$build/fuzz.profdata -show-branches=count \
    -ignore-filename-regex="$product" >$build/listing.txt
llvm-cov report "${objects[@]}" -instr-profile=$build/fuzz.profdata \
    -ignore-filename-regex="$product"
