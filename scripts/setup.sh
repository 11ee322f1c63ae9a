#!/usr/bin/env bash
# Installs what the build and the tests need (Debian packages). As root it
# installs what is missing; otherwise it names what to install and stops.
set -euo pipefail

need_i386=0
packages=(cmake ninja-build g++ python3 googletest libbenchmark-dev libstb-dev
          clang libclang-rt-14-dev libxml2-dev llvm lld
          g++-mingw-w64-i686-posix mingw-w64-i686-dev binutils-mingw-w64-i686 gdb-mingw-w64
          wine wine32:i386
          clang-tools-14   # clang-cl-14: the public header and the linked sample in Microsoft's compiler mode
          clang-format     # the formatting check of scripts/check_format.sh
          gcovr)           # the product's coverage figures (scripts/coverage.sh)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if ! dpkg --print-foreign-architectures | grep -qx i386; then need_i386=1; fi

if [ ${#missing[@]} -eq 0 ] && [ $need_i386 -eq 0 ]; then exit 0; fi

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages: ${missing[*]}" >&2
  [ $need_i386 -eq 1 ] && echo "Wine's 32-bit part needs the i386 architecture: dpkg --add-architecture i386" >&2
  echo "Install them as root, for example:" >&2
  echo "  sudo dpkg --add-architecture i386 && sudo apt-get update && sudo apt-get install ${missing[*]}" >&2
  exit 1
fi

echo "Installing: ${missing[*]}"
[ $need_i386 -eq 1 ] && dpkg --add-architecture i386
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
# With recommends, as the builds and Wine runs were proven with them.
apt-get install -y -qq "${missing[@]}" >/dev/null
