#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer in build-sanitize/ and
# runs the whole test suite there (./test runs this; arguments go to ctest).
set -euo pipefail
cd "$(dirname "$0")/.."
generator=()
[[ -f build-sanitize/CMakeCache.txt ]] || generator=(-G Ninja)
cmake -S . -B build-sanitize "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPYLORN_SANITIZE=ON \
  -DPYLORN_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build build-sanitize -j "$(nproc)"
# Leaks are found too; scripts/lsan.supp names the libraries whose process-long caches are not
# ours, and why. Any other report ends the test that made it.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build-sanitize --output-on-failure -j "$(nproc)" "$@"
