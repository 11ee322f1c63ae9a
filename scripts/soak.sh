#!/usr/bin/env bash
# The long mixed-load soak (zvsoak): 64 decoded live streams at 25 pictures a
# second with audio, 4 host threads with catalogue, camera, snapshot and
# playback calls, a quarter of the streams closed and reopened and a login
# dropped every 30 s; memory, handles, threads and the stand-ins' records
# sampled each cycle. Under Wine with the real zvPlugin.dll and natively
# under AddressSanitizer, once clean and once with the stand-ins' faults.
#
#   bash scripts/soak.sh [MINUTES] [--target win32|native-asan|native]...
#                        [--clean | --faults | --recording] [--seed N] [--rate PPM]
#                        [--no-build]
#
# MINUTES defaults to 10. Without --target: win32 and native-asan; without
# --clean, --faults or --recording: clean and faults. --seed replays a fault
# run (it implies --faults). Each run leaves its output (soak.log, with the table), the
# plug-in's log (plugin.log), the samples (samples.dat) and their plot
# (soak.png) in build/soak/TARGET-clean or build/soak/TARGET-faults. The
# script fails when a run fails. --recording runs the clean load once more
# with a field recording on (ZV_RECORD; build/soak/TARGET-recording, with the
# recording soak.zvrec, about 1.8 MiB a stream-minute), which must read back
# whole, with memory, handles and threads held to the same checks.
# --no-build runs what is built already: for runs side by side, which must
# not build in one folder at once.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

minutes=10
targets=()
modes=()
seed=""
rate=""
build_first=1
while [ $# -gt 0 ]; do
  case "$1" in
    --target) targets+=("$2"); shift 2 ;;
    --clean) modes+=(clean); shift ;;
    --faults) modes+=(faults); shift ;;
    --recording) modes+=(recording); shift ;;
    --seed) seed=$2; shift 2 ;;
    --rate) rate=$2; shift 2 ;;
    --no-build) build_first=0; shift ;;
    -h|--help) sed -n '2,24p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    [0-9]*) minutes=$1; shift ;;
    *) echo "soak.sh: unknown argument $1 (see --help)" >&2; exit 1 ;;
  esac
done
[ ${#targets[@]} -eq 0 ] && targets=(win32 native-asan)
if [ -n "$seed" ] && [ ${#modes[@]} -eq 0 ]; then modes=(faults); fi
[ ${#modes[@]} -eq 0 ] && modes=(clean faults)
for target in "${targets[@]}"; do
  case "$target" in
    win32|native-asan|native) ;;
    *) echo "soak.sh: no target $target (win32, native-asan, native)" >&2; exit 1 ;;
  esac
done

# The plot needs gnuplot (Debian's gnuplot-nox); the test command's setup
# installs it too.
if ! command -v gnuplot >/dev/null; then
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing gnuplot-nox"
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq gnuplot-nox >/dev/null
  else
    echo "soak.sh: gnuplot is missing; as root: apt-get install gnuplot-nox" >&2
    exit 1
  fi
fi

build() {
  local preset=$1
  [ $build_first -eq 1 ] || return 0
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" --target zvsoak
}

results=()
failed=0
run_one() {
  local target=$1 mode=$2
  local out="$root/build/soak/$target-$mode"
  rm -rf "$out"
  mkdir -p "$out"
  local args=(--minutes "$minutes" --out .)
  if [ "$mode" = faults ]; then
    args+=(--faults)
    [ -n "$seed" ] && args+=(--seed "$seed")
    [ -n "$rate" ] && args+=(--rate "$rate")
  fi
  [ "$mode" = recording ] && args+=(--record)
  echo "==== soak $target $mode, $minutes min (output in ${out#"$root"/})"
  local started=$SECONDS status=0
  if [ "$target" = win32 ]; then
    # Without Wine's debugger, and through the check that the soak ran to its
    # end (its verdict line): a crash under Wine can exit with 0.
    (source "$root/scripts/wine-env.sh" && cd "$out" &&
      WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winedbg.exe=d" python3 "$root/tests/support/wine_run.py" \
        --closing 'PASS|FAILED' -- "$root/build/win32/zvsoak.exe" "${args[@]}") \
      >"$out/soak.log" 2>"$out/wine.log" || status=$?
    sed -n 's/^wine_run: FAIL/FAIL/p' "$out/wine.log" >>"$out/soak.log"
  else
    (cd "$out" && "$root/build/$target/zvsoak" "${args[@]}") >"$out/soak.log" 2>&1 || status=$?
  fi
  # A sanitizer's report fails the run even where it did not end the process.
  if grep -qE 'ERROR: (Address|Leak)Sanitizer|runtime error:' "$out/soak.log"; then
    echo "FAIL: a sanitizer report" >>"$out/soak.log"
    [ $status -eq 0 ] && status=1
  fi
  if [ -f "$out/plot.gp" ]; then
    (cd "$out" && gnuplot plot.gp) || { echo "FAIL: no plot" >>"$out/soak.log"; status=1; }
  fi
  sed -n '/^sample /,$p;/^FAIL/p;/^faults: seed/p;/^pictures per second/p;/^processor/p;/^memory trend/p;/^recording/p;/^handles. growth over/p' \
    "$out/soak.log" | awk '!seen[$0]++'
  local verdict=PASS
  [ $status -ne 0 ] && verdict=FAILED && failed=1
  results+=("$verdict  $target $mode: $((SECONDS - started)) s, ${out#"$root"/}/soak.log, ${out#"$root"/}/soak.png")
}

for target in "${targets[@]}"; do
  if [ "$target" = win32 ]; then
    bash scripts/setup.sh
    build win32
  else
    build "$target"
  fi
  for mode in "${modes[@]}"; do run_one "$target" "$mode"; done
done

echo "==== soak results"
printf '%s\n' "${results[@]}"
exit $failed
