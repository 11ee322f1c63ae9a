#!/usr/bin/env bash
# Builds the Windows package: one zip with zvPlugin.dll, zvhost.exe, the
# integrator's reference and a SHA-256 list of them.
#   bash scripts/package.sh [--no-build] [--build-dir DIR] [--out DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=build/win32
out_dir=build/package
build=1
while [ $# -gt 0 ]; do
  case "$1" in
    --no-build) build=0 ;;
    --build-dir) build_dir=$2; shift ;;
    --out) out_dir=$2; shift ;;
    *) echo "package.sh: unknown argument $1" >&2; exit 1 ;;
  esac
  shift
done

if [ $build -eq 1 ]; then
  bash scripts/setup.sh
  cmake --preset win32 >/dev/null
  cmake --build --preset win32
fi
for f in zvPlugin.dll zvhost.exe; do
  [ -f "$build_dir/$f" ] || { echo "package.sh: $build_dir/$f is missing; build first" >&2; exit 1; }
done

version=$(sed -n 's/^project(zvPlugin VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name="zvPlugin-$version-win32"
mkdir -p "$out_dir"
out_dir=$(cd "$out_dir" && pwd)
stage="$out_dir/$name"
rm -rf "$stage" "$out_dir/$name.zip"
mkdir -p "$stage/docs"
cp "$build_dir/zvPlugin.dll" "$build_dir/zvhost.exe" "$stage/"
cp docs/*.md "$stage/docs/"
(cd "$stage" && find . -type f ! -name SHA256SUMS | sed 's|^\./||' | LC_ALL=C sort | xargs sha256sum > SHA256SUMS)

if command -v zip >/dev/null; then
  (cd "$out_dir" && zip -qrX "$name.zip" "$name")
else
  (cd "$out_dir" && python3 - "$name" <<'PY'
import os, sys, zipfile
name = sys.argv[1]
with zipfile.ZipFile(name + ".zip", "w", zipfile.ZIP_DEFLATED) as archive:
    for folder, _, files in sorted(os.walk(name)):
        for f in sorted(files):
            archive.write(os.path.join(folder, f))
PY
  )
fi
rm -rf "$stage"
echo "Package: $out_dir/$name.zip"
