#!/usr/bin/env bash
# Proves that the Windows product is reproducible: builds what ships a second
# time, from a copy of the same sources in another folder (other absolute
# paths for source and build, a later time), makes the kit from both builds
# and compares every shipped file and the two zips byte for byte.
#   bash scripts/second_build.sh [--allow-modified] [FIRST_BUILD_DIR]   (default build/win32, already built)
# The copy holds the tracked files as they are in the work tree, which the
# first build compiled; it has no history of its own, so it is given the
# commit facts that the first build read from git, and whether the tracked
# files differed from the commit. Like package.sh, it makes kits of a
# modified tree only with --allow-modified.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
allow_modified=()
if [ "${1:-}" = --allow-modified ]; then
  allow_modified=(--allow-modified)
  shift
fi
first=$(realpath -m "${1:-$root/build/win32}")
cd "$root"
[ -f "$first/build_facts.sh" ] || { echo "second_build.sh: $first is not a configured Windows build" >&2; exit 1; }
[ -f "$first/build_state.sh" ] || { echo "second_build.sh: $first is not built" >&2; exit 1; }
# shellcheck source=/dev/null
source "$first/build_facts.sh"
# shellcheck source=/dev/null
source "$first/build_state.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/zv-second-build.XXXXXX")
trap 'rm -rf "$work"' EXIT
source_copy=$work/elsewhere/zvPlugin-source
second=$work/other-place/win32-second
mkdir -p "$source_copy"
if [ "$(git rev-parse --show-toplevel 2>/dev/null)" = "$root" ]; then
  git ls-files -z | tar --null -T - -cf - | tar -xf - -C "$source_copy"
else
  tar --exclude=./build --exclude=./.git -cf - . | tar -xf - -C "$source_copy"
fi

echo "Second build of ${ZV_PRODUCT_VERSION_TEXT} in $second"
(cd "$source_copy" && cmake --preset win32 -B "$second" -DZV_COMMIT_ID="$ZV_COMMIT_ID" \
  -DZV_BUILD_NUMBER="$ZV_BUILD_NUMBER" -DZV_COMMIT_TIME="$ZV_COMMIT_TIME" -DZV_MODIFIED="$ZV_MODIFIED" >/dev/null)
cmake --build "$second" --target zvPlugin zvhost zvPlugin_msvc_lib HCNetSDK PlayCtrl >/dev/null

bash scripts/package.sh --no-build --build-dir "$first" --out "$work/kit-first" "${allow_modified[@]}" >/dev/null
bash "$source_copy/scripts/package.sh" --no-build --build-dir "$second" --out "$work/kit-second" \
  "${allow_modified[@]}" >/dev/null
zips=("zvPlugin-${ZV_VERSION}-win32.zip" "zvPlugin-${ZV_VERSION}-win32-simulator.zip")
mkdir -p "$work/first" "$work/second"
for zip_name in "${zips[@]}"; do
  python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$work/kit-first/$zip_name" "$work/first"
  python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$work/kit-second/$zip_name" "$work/second"
done

status=0
(cd "$work/first" && find . -type f | LC_ALL=C sort) > "$work/first.list"
(cd "$work/second" && find . -type f | LC_ALL=C sort) > "$work/second.list"
if ! diff -u "$work/first.list" "$work/second.list"; then
  echo "FAIL: the two builds' kits hold different files"
  status=1
fi
while read -r f; do
  if ! cmp -s "$work/first/$f" "$work/second/$f"; then
    echo "FAIL: ${f#./} differs between the two builds"
    status=1
  fi
done < "$work/first.list"
for zip_name in "${zips[@]}"; do
  if ! cmp -s "$work/kit-first/$zip_name" "$work/kit-second/$zip_name"; then
    echo "FAIL: $zip_name differs between the two builds"
    status=1
  fi
done
shown() {
  printf '%-34s %8d bytes  sha256 %s / %s\n' "$1" "$(stat -c %s "$2")" \
    "$(sha256sum < "$2" | cut -c1-16)" "$(sha256sum < "$3" | cut -c1-16)"
}
top=zvPlugin-${ZV_VERSION}-win32
for f in bin/zvPlugin.dll bin/zvhost.exe bin/zvPlugin.pdb bin/zvhost.pdb lib/libzvPlugin.dll.a lib/zvPlugin.lib; do
  [ -f "$work/first/$top/$f" ] || continue
  shown "$f" "$work/first/$top/$f" "$work/second/$top/$f"
done
for f in bin/HCNetSDK.dll bin/PlayCtrl.dll lib/libHCNetSDK.dll.a lib/libPlayCtrl.dll.a; do
  shown "simulator: $f" "$work/first/$top-simulator/$f" "$work/second/$top-simulator/$f"
done
for zip_name in "${zips[@]}"; do
  shown "$zip_name" "$work/kit-first/$zip_name" "$work/kit-second/$zip_name"
done
if [ $status -eq 0 ]; then
  echo "The second build is byte-identical: $(wc -l < "$work/first.list") kit files and the two zips."
fi
exit $status
