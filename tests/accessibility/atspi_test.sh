#!/usr/bin/env bash
# The accessibility tree of the real program as a screen reader reads it (AT-SPI), under Xvfb
# with a D-Bus session of its own, through the four pages with a simulated hand control on a
# pseudo-terminal: fails when any control has no name. Usage: atspi_test.sh BIN_DIR
set -euo pipefail
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# A display of its own, away from the low numbers desktops and other tests take.
display=$((300 + $$ % 600))
while [[ -e /tmp/.X$display-lock || -e /tmp/.X11-unix/X$display ]]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1280x900x24 -nolisten tcp -noreset >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 200); do [[ -S /tmp/.X11-unix/X$display ]] && break; sleep 0.05; done
export DISPLAY=:$display QT_QPA_PLATFORM=xcb

# The program in a folder of its own, with a known release and COM1 chosen.
cp "$bin/Pylorn" "$work/Pylorn"
"$bin/hcsim" --make-image "$work/GT-406.bin" --csum 1234 >/dev/null
printf '[VERSIONS]\r\n   Version      = A,GT,1234,4,06\r\n' >"$work/Pylorn.ver"
printf '[PYLORN]\r\nCOMport = COM1\r\n' >"$work/Pylorn.ini"
mkdir "$work/ports"
"$bin/hcsim" --link "$work/ports/COM1" --ready-file "$work/ready" --image "$work/GT-406.bin" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 200); do [[ -f "$work/ready" ]] && break; sleep 0.05; done

dbus-run-session -- /usr/bin/python3 "$here/atspi_tree.py" "$work"
