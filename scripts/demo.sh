#!/usr/bin/env bash
# Runs the wizard in a demo folder (./demo) with a simulated hand control linked as COM1.
# Called by `./run --demo` after the build. Each run refreshes the program and the generated
# sample files; anything else in the folder (downloads, settings) is left alone.
#
#   scripts/demo.sh                 prepare the folder, start the simulator and the program
#   scripts/demo.sh --prepare-only  prepare the folder and stop there
#
# Environment: PYLORN_BIN (default build/bin), DEMO_DIR (default ./demo),
# HCSIM_BAUD (default 19200, 0 for full speed), HCSIM_ERASE_MS (default 9000).
# Each step is a function; add a step by writing a function and calling it from main.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
bin=${PYLORN_BIN:-$repo/build/bin}
demo=${DEMO_DIR:-$repo/demo}
background_pids=()

# The sample firmware: file name, CSUM, type name, major, minor, listed in the version table.
samples=(
  "HC_AltAz_2_05     1A2B  Alt-Az         2  05  listed"
  "HC_AltAz_2_10     3C4D  Alt-Az         2  10  listed"
  "HC_Equatorial_4_06  5E6F  Equatorial   4  06  listed"
  "HC_Prototype_9_01  7A8B  Prototype     9  01  unlisted"
)
# The hand control starts with this one installed, so its status shows a known, older version.
installed_sample=HC_AltAz_2_05

stop_background() {
  local pid
  for pid in "${background_pids[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    # The update server is not our child: wait (bounded) until it is gone.
    for _ in $(seq 40); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.05
    done
  done
}
trap stop_background EXIT
# Ended by a signal, the demo still stops what it started.
trap 'exit 130' INT TERM HUP

require_built() {
  local file
  for file in "$@"; do
    [[ -x "$bin/$file" ]] || { echo "demo: $bin/$file is missing; build first (./run --demo)" >&2; exit 1; }
  done
}

prepare_folder() {
  mkdir -p "$demo/ports"
  rm -f "$demo/ports/COM1"
}

install_program() {
  [[ -x "$bin/Pylorn" ]] && cp -f "$bin/Pylorn" "$demo/Pylorn"
  if [[ -d "$bin/help" ]]; then
    rm -rf "$demo/help"
    cp -r "$bin/help" "$demo/help"
  fi
}

# Text files of the program's world end their lines with CR LF.
write_crlf() {
  local file=$1
  shift
  printf '%s\r\n' "$@" >"$file"
}

make_firmware_samples() {
  local seed=1 name csum type major minor listing
  for sample in "${samples[@]}"; do
    read -r name csum type major minor listing <<<"$sample"
    "$bin/hcsim" --make-image "$demo/$name.bin" --csum "$csum" --seed "$seed"
    write_crlf "$demo/$name.txt" \
      "$type hand control firmware, version $major.$minor (sample)." \
      "Made up for the demonstration: its blocks hold random bytes." \
      "Release word (CSUM): $csum"
    seed=$((seed + 1))
  done
  # One full image, so a real programming run can be seen: every block holds data.
  "$bin/hcsim" --make-image "$demo/HC_Equatorial_4_08_full.bin" --csum 5E70 --seed 9 --full
  write_crlf "$demo/HC_Equatorial_4_08_full.txt" \
    "Equatorial hand control firmware, version 4.08 (sample, full size)." \
    "Every block holds data, as in a real release: programming takes about 7 minutes" \
    "at 19 200 baud, the full check about 14." \
    "Release word (CSUM): 5E70"
  # A file of the wrong size, which the firmware page must refuse.
  head -c 1000000 "$demo/HC_AltAz_2_10.bin" >"$demo/HC_Truncated.bin"
  write_crlf "$demo/HC_Truncated.txt" "A download that broke off: 1,000,000 bytes instead of 1 MB."
}

write_version_table() {
  local lines=("[VERSIONS]") name csum type major minor listing
  for sample in "${samples[@]}"; do
    read -r name csum type major minor listing <<<"$sample"
    [[ "$listing" == listed ]] && lines+=("   Version      = A,$type,$csum,$major,$minor")
  done
  lines+=("   Version      = A,Equatorial,5E70,4,08")
  write_crlf "$demo/Pylorn.ver" "${lines[@]}"
}

start_simulator() {
  local ready="$demo/.hcsim-ready"
  rm -f "$ready"
  "$bin/hcsim" --link "$demo/ports/COM1" --ready-file "$ready" \
    --image "$demo/$installed_sample.bin" \
    --baud "${HCSIM_BAUD:-19200}" --erase-ms "${HCSIM_ERASE_MS:-9000}" \
    --log "$demo/hcsim-log.jsonl" --dump "$demo/hcsim-flash.dump" >/dev/null &
  background_pids+=($!)
  for _ in $(seq 100); do
    [[ -f "$ready" ]] && break
    sleep 0.05
  done
  [[ -f "$ready" ]] || { echo "demo: the simulated hand control did not start" >&2; exit 1; }
  echo "demo: simulated hand control on $(cat "$ready") as COM1 (log: $demo/hcsim-log.jsonl)"
}

# The local update server of the web updates window.
start_update_server() {
  local pid
  pid=$(PYLORN_BIN="$bin" "$repo/scripts/demo-server.sh" start "$demo")
  background_pids+=("$pid")
}

run_program() {
  cd "$demo"
  ./Pylorn
  # A self-update ends the program and starts the new one; the demo stays with it.
  "$repo/scripts/demo-server.sh" follow-update "$demo"
}

main() {
  local mode=${1:-run}
  require_built hcsim
  [[ "$mode" == --prepare-only ]] || require_built Pylorn
  prepare_folder
  install_program
  make_firmware_samples
  write_version_table
  [[ "$mode" == --prepare-only ]] && return
  start_simulator
  start_update_server
  run_program
}

main "$@"
