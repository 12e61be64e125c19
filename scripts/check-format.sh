#!/usr/bin/env bash
# Fails when a C++ source file differs from the project's clang-format style (.clang-format);
# names the files. Run clang-format -i on them to fix it.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if ! clang-format --dry-run --Werror "${files[@]}" 2>/dev/null; then
  clang-format --dry-run "${files[@]}" 2>&1 | grep -o '^[^:]*' | sort -u | sed 's/^/not formatted: /'
  exit 1
fi
echo "every source file is formatted"
