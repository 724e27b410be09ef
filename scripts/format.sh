#!/usr/bin/env bash
# Formats every C++ file the repository tracks with clang-format-14 and the style in .clang-format.
# --check changes nothing and fails, naming the files, when any file is not formatted.
set -euo pipefail
cd "$(dirname "$0")/.."
FORMAT=${CLANG_FORMAT:-clang-format-14}
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = --check ]; then
  exec "$FORMAT" --dry-run --Werror "${files[@]}"
fi
exec "$FORMAT" -i "${files[@]}"
