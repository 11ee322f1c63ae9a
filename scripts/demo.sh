#!/usr/bin/env bash
# Shows zvPlugin at work: builds what is missing, then runs `zvhost demo`
# against the simulated device with the real zvPlugin.dll under Wine.
#   bash scripts/demo.sh            the 32-bit Windows build under Wine
#   bash scripts/demo.sh --native   the native build
# The pictures land in build/demo/: frame.png (the last decoded picture),
# snapshot.jpg (the live snapshot) and playback.jpg (the playback capture).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
preset=win32
case "${1:-}" in
  "") ;;
  --native) preset=native ;;
  *) echo "demo.sh: unknown argument $1 (use --native or nothing)" >&2; exit 1 ;;
esac

bash scripts/setup.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" --target zvhost

mkdir -p build/demo
cd build/demo
rm -f frame.png snapshot.jpg playback.jpg
status=0
if [ "$preset" = win32 ]; then
  source "$root/scripts/wine-env.sh"
  wine "$root/build/win32/zvhost.exe" demo || status=$?
else
  "$root/build/native/zvhost" demo || status=$?
fi
echo
for f in frame.png snapshot.jpg playback.jpg; do
  [ -f "$f" ] && echo "Written: $root/build/demo/$f"
done
exit $status
