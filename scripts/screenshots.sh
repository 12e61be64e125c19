#!/usr/bin/env bash
# Takes the README's screenshots of the real program under Xvfb: the four pages and the web
# updates window, the firmware page's file chooser and the night look, driven through the demo
# (simulated hand control, local update server).
# Writes docs/screenshots/*.png. Installs Xvfb, xdotool and ImageMagick when missing.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
out=$repo/docs/screenshots
for tool in Xvfb:xvfb xdotool:xdotool import:imagemagick; do
  command -v "${tool%%:*}" >/dev/null || { apt-get update -qq && apt-get install -y -qq --no-install-recommends "${tool#*:}"; }
done
scripts/build.sh --warnings-as-errors Pylorn hcsim Pylorn-next pylorn_help >/dev/null

work=$(mktemp -d)
display=:97
Xvfb "$display" -screen 0 1280x900x24 >/dev/null 2>&1 &
xvfb=$!
cleanup() {
  # The demo's program, by the process id of its windows on this private display.
  for window in $(xdotool search --name '^(Pylorn|HC )' 2>/dev/null); do
    kill "$(xdotool getwindowpid "$window")" 2>/dev/null || true
  done
  kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export DISPLAY=$display
sleep 1

# The file chooser opens in the home folder: one with a firmware file from elsewhere in it.
mkdir -p "$work/home"
HOME=$work/home DEMO_DIR=$work/demo HCSIM_ERASE_MS=1000 scripts/demo.sh >/dev/null 2>&1 &
xdotool search --sync --name '^Pylorn' >/dev/null
sleep 2

# The wizard stands centred on the 1280 x 900 screen; positions are those of its controls there.
click() { xdotool mousemove "$1" "$2" click 1; sleep "${3:-1}"; }
# shot NAME TITLE: the visible window whose title matches TITLE.
shot() {
  import -window "$(xdotool search --onlyvisible --name "$2" | tail -1)" "$out/$1.png"
  echo "screenshot: docs/screenshots/$1.png"
}

shot 1-welcome '^Pylorn'
xdotool key Return && sleep 1
click 697 341 0.5 && xdotool key Down Return && sleep 0.5
shot 2-port '^Pylorn'
click 720 554 3
shot 3-firmware '^Pylorn'
cp "$work/demo/HC_AltAz_2_10.bin" "$work/home/HC_AltAz_2_10_from_a_friend.bin"
# Browse... lies at (188, 194) inside the wizard (a window without frame under Xvfb).
eval "$(xdotool search --onlyvisible --name '^Pylorn' getwindowgeometry --shell | head -3)"
click $((X + 188)) $((Y + 194)) 2
shot 6-file-chooser 'Choose a firmware file'
xdotool key Escape && sleep 1
# Without a window manager the wizard takes the keyboard back only when told.
night() { xdotool windowfocus --sync "$(xdotool search --onlyvisible --name '^Pylorn' | tail -1)" key ctrl+shift+n; sleep 1; }
night
shot 7-night '^Pylorn'
night
click 685 317 3                 # Download via the Web
xdotool key alt+n && sleep 1    # not the program update the demo offers
shot 5-web-updates 'Web Updates'
xdotool key Escape && sleep 1
click 803 554 2                 # Next
click 525 411 5                 # Begin Programming
shot 4-program '^HC '
