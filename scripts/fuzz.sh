#!/usr/bin/env bash
# Builds the libFuzzer harnesses of fuzz/ with clang in build-fuzz/ and runs them.
#
#   scripts/fuzz.sh NAME MINUTES   run one harness for that long; what it learns is kept in
#                                  build-fuzz/corpus/NAME, the committed seeds in fuzz/corpus/NAME
#   scripts/fuzz.sh --quick        every harness over its seeds and a fixed number of new inputs
#                                  (./test runs this)
# A finding stops the run; the input that caused it is saved as build-fuzz/crash-...
set -euo pipefail
cd "$(dirname "$0")/.."
harnesses=(ini settings versions url catalogue filenames arguments replies)
runs=${FUZZ_RUNS:-20000}

usage() {
  echo "usage: scripts/fuzz.sh NAME MINUTES | --quick   (NAME: ${harnesses[*]})" >&2
  exit 2
}

configure() {
  local generator=()
  [[ -f build-fuzz/CMakeCache.txt ]] || generator=(-G Ninja)
  cmake -S . -B build-fuzz "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DPYLORN_FUZZ=ON -DPYLORN_WARNINGS_AS_ERRORS=ON >/dev/null
}

build() {
  local targets=("${@/#/fuzz_}")
  cmake --build build-fuzz -j "$(nproc)" --target "${targets[@]}"
}

# run NAME [libFuzzer options...]: new inputs go to build-fuzz/corpus/NAME, seeds are read too.
run() {
  local name=$1
  shift
  mkdir -p "build-fuzz/corpus/$name"
  echo "fuzz: $name"
  local status=0
  "build-fuzz/fuzz/fuzz_$name" -max_len=8192 -artifact_prefix=build-fuzz/ "$@" "build-fuzz/corpus/$name" "fuzz/corpus/$name" \
    >"build-fuzz/$name.log" 2>&1 || status=$?
  grep -E '^(Done|==[0-9]+==|SUMMARY|INFO: Seed)' "build-fuzz/$name.log" || true
  if ((status != 0)); then
    tail -40 "build-fuzz/$name.log"
    echo "fuzz: $name found a problem (exit $status); see build-fuzz/$name.log" >&2
  fi
  return "$status"
}

# Leaks are findings too; scripts/lsan.supp names the libraries whose process-long caches are
# not ours, and why. Every finding stops the run.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp:print_suppressions=0}

case "${1:-}" in
  --quick)
    configure
    build "${harnesses[@]}"
    for name in "${harnesses[@]}"; do run "$name" -runs="$runs" -seed=1; done
    echo "fuzz: ${#harnesses[@]} harnesses, $runs new inputs each, no finding"
    ;;
  "" | -*) usage ;;
  *)
    [[ " ${harnesses[*]} " == *" $1 "* && "${2:-}" =~ ^[0-9]+$ ]] || usage
    configure
    build "$1"
    run "$1" -max_total_time=$(($2 * 60))
    ;;
esac
