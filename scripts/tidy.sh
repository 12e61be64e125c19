#!/usr/bin/env bash
# Runs clang-tidy with the project's agreed checks (.clang-tidy) over the program's sources
# (not the tests, benchmarks or fuzz harnesses), on the build tree's compile commands. Any
# finding fails.
set -euo pipefail
cd "$(dirname "$0")/.."
[[ -f build/compile_commands.json ]] || scripts/build.sh >/dev/null
mapfile -t sources < <(git ls-files '*.cpp' | grep -Ev '^(tests|bench|fuzz|assets)/')
status=0
printf '%s\n' "${sources[@]}" | xargs -P "$(nproc)" -n 4 clang-tidy -p build --quiet >build/tidy.log 2>&1 || status=$?
grep -v -e '^[0-9]* warnings\? generated\.$' -e '^Suppressed [0-9]* warnings' -e '^Use -header-filter' \
  build/tidy.log || true
if ((status != 0)) || grep -q 'error:' build/tidy.log; then
  echo "clang-tidy found the above"
  exit 1
fi
echo "clang-tidy: nothing found"
