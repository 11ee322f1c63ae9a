#!/usr/bin/env bash
# Builds zvPlugin.dll and shows its path and export table.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset win32 >/dev/null
cmake --build --preset win32
echo "Built $(pwd)/build/win32/zvPlugin.dll"
i686-w64-mingw32-objdump -p build/win32/zvPlugin.dll | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p'
