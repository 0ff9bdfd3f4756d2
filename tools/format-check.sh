#!/usr/bin/env bash
# Fails when a C++ source under version control differs from the root .clang-format.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' '*.hpp' '*.c' ':!:build/**')
if [ "${#files[@]}" -eq 0 ]; then
  exit 0
fi
if ! clang-format --dry-run --Werror "${files[@]}"; then
  echo "format-check: run clang-format -i on the files above" >&2
  exit 1
fi
echo "format-check: ${#files[@]} files formatted"
