#!/usr/bin/env bash
# Configures and builds into build/ (the programs land in build/bin).
#
#   scripts/build.sh            everything: programs, tests, benchmarks
#   scripts/build.sh TARGET...  only those targets and what they need (./run builds the programs)
# ccache speeds up rebuilds when it is installed.
set -euo pipefail
cd "$(dirname "$0")/.."
options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
[[ -f build/CMakeCache.txt ]] || options+=(-G Ninja)
command -v ccache >/dev/null && options+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build "${options[@]}" >/dev/null
if (($#)); then
  cmake --build build -j "$(nproc)" --target "$@"
else
  cmake --build build -j "$(nproc)"
fi
