#!/usr/bin/env bash
# Builds the integrator's kit, zvPlugin-VERSION-win32.zip: the stripped DLL
# and zvhost.exe with their debug files, the public header, the export table
# and import libraries for mingw and MSVC, the samples, the documents, the
# licence, the third-party notices, the changelog and SHA256SUMS; and the
# simulator kit, zvPlugin-VERSION-win32-simulator.zip: the simulated device's
# two DLLs under the vendor's names (for tests only), its control header and
# import libraries, its guide, README, licence and SHA256SUMS.
#   bash scripts/package.sh [--no-build] [--build-dir DIR] [--out DIR] [--allow-modified]
# The same commit gives the same zip, byte for byte, wherever it is built.
# A build or tree with changes to tracked files makes no release kit: it is
# refused unless --allow-modified (the tests, which run on uncommitted work).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$root/build/win32
out_dir=$root/build/package
build=1
allow_modified=()
while [ $# -gt 0 ]; do
  case "$1" in
    --no-build) build=0 ;;
    --build-dir) build_dir=$(realpath -m "$2"); shift ;;
    --out) out_dir=$(realpath -m "$2"); shift ;;
    --allow-modified) allow_modified=(--allow-modified) ;;
    *) echo "package.sh: unknown argument $1" >&2; exit 1 ;;
  esac
  shift
done
cd "$root"

if [ $build -eq 1 ]; then
  bash scripts/setup.sh
  cmake --preset win32 >/dev/null
  cmake --build --preset win32 --target zvPlugin zvhost zvPlugin_msvc_lib HCNetSDK PlayCtrl
fi
[ -f "$build_dir/build_facts.sh" ] || { echo "package.sh: $build_dir is not a configured Windows build" >&2; exit 1; }
exec python3 scripts/make_kit.py --source . --build-dir "$build_dir" --out "$out_dir" "${allow_modified[@]}"
