#!/usr/bin/env bash
# Configures and builds into build/ (the programs land in build/bin).
#
#   scripts/build.sh            everything: programs, tests, benchmarks
#   scripts/build.sh TARGET...  only those targets and what they need (./run builds the programs)
#   scripts/build.sh --warnings-as-errors [TARGET...]
#                               the same with every compiler warning an error, as ./test and CI
#                               build; without it a warning never stops the build
# ccache speeds up rebuilds when it is installed.
set -euo pipefail
cd "$(dirname "$0")/.."
strict=OFF
if [[ "${1:-}" == --warnings-as-errors ]]; then
  strict=ON
  shift
fi
options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DPYLORN_WARNINGS_AS_ERRORS=$strict)
[[ -f build/CMakeCache.txt ]] || options+=(-G Ninja)
command -v ccache >/dev/null && options+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build "${options[@]}" >/dev/null
if (($#)); then
  cmake --build build -j "$(nproc)" --target "$@"
else
  cmake --build build -j "$(nproc)"
fi
