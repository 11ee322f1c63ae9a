#!/usr/bin/env bash
# Checks that every C and C++ file of the project follows .clang-format,
# without changing any. Third-party code (stb/) and fuzz corpora are left out.
#   bash scripts/check_format.sh [--fix]
set -euo pipefail
cd "$(dirname "$0")/.."
formatter=$(command -v clang-format-14 || command -v clang-format || true)
[ -n "$formatter" ] || { echo "check_format.sh: clang-format is missing (Debian package clang-format)" >&2; exit 1; }
mapfile -t files < <(git ls-files '*.c' '*.cpp' '*.h' | grep -v -E '^(stb/|fuzz/corpus/)')
if [ "${1:-}" = "--fix" ]; then
  "$formatter" -i "${files[@]}"
else
  "$formatter" --dry-run --Werror "${files[@]}"
  echo "Formatting: ${#files[@]} files follow .clang-format."
fi
