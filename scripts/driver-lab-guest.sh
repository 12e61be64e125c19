#!/bin/sh
# The driver lab's scenarios, run by busybox inside the emulated PC (see scripts/driver-lab.sh).
# The host's root is mounted read-only at /host; pylorn-cli runs there, in a chroot, as a user of
# the dialout group. COM1 is the console's UART (ttyS0), COM2 the 16550 wired to a simulated hand
# control (ttyS1), COM5 the FTDI adapter (ttyUSB0) wired to another.
#
# Every scenario prints one line "LAB result NAME PASS|FAIL what". Lines "LAB pull STEP" and
# "LAB ended STEP" tell the host when to pull the adapter and when the program has answered.
#
#   driver-lab-guest.sh REPO   REPO: the source tree's path on the host
repo=$1
image=$repo/build/driver-lab/run/small.bin
out=/host/tmp/lab-out
err=/host/tmp/lab-err
latency=/sys/bus/usb-serial/devices/ttyUSB0/latency_timer

say() { echo "LAB $*"; }

# pylorn-cli as the lab's user (uid 1000, group dialout) with the lab's folder; its output in
# $out and $err, its exit code returned.
cli() {
  chroot /host /usr/bin/setpriv --reuid=1000 --regid=1000 --groups=20 \
    /usr/bin/env -i HOME=/tmp/lab XDG_RUNTIME_DIR=/tmp/lab PATH=/usr/bin:/bin \
    "$repo/build/bin/pylorn-cli" "$@" --folder /tmp/lab >"$out" 2>"$err"
}
# The same as a user outside the dialout group.
outsider() {
  chroot /host /usr/bin/setpriv --reuid=1001 --regid=1001 --clear-groups \
    /usr/bin/env -i HOME=/tmp PATH=/usr/bin:/bin "$repo/build/bin/pylorn-cli" "$@" \
    --folder /tmp/lab >"$out" 2>"$err"
}

failures=""
pulls=0
# expect WHAT COMMAND...: notes WHAT as a failure, with what the program wrote, unless COMMAND
# succeeds.
expect() {
  what=$1
  shift
  "$@" && return
  failures="$failures; $what"
  { sed 's/^/  out: /' "$out"; sed 's/^/  err: /' "$err"; } >>/tmp/failed
}
said() { grep -qF -- "$1" "$out" "$err"; }
notSaid() { ! grep -qF -- "$1" "$out" "$err"; }
# result NAME: one line for the scenario, with what the program wrote when it failed.
result() {
  if [ -z "$failures" ]; then
    say "result $1 PASS"
  else
    say "result $1 FAIL${failures}"
    cat /tmp/failed
  fi
  failures=""
  rm -f /tmp/failed
}
# Waits for a device to be there and to belong to dialout.
waitForDevice() {
  n=0
  while { [ ! -c "$1" ] || [ "$(stat -c %g "$1")" != 20 ]; } && [ $n -lt 300 ]; do
    sleep 0.1
    n=$((n + 1))
  done
  [ -c "$1" ]
}

scenarioA() { # NAME COM DEVICE
  cli ports
  expect "ports lists $2" said "$2  $3"
  cli ports --probe
  expect "probe skips the console's port" said "COM1  /dev/ttyS0  -- skipped: the system console's port"
  expect "probe finds the hand control on $2" said "$2  $3  -- a hand control in programming mode answers"
  cli status --port "$2"
  expect "status through $2 exits 0 (got $?)" [ $? -eq 0 ]
  cli status --port "$3"
  expect "status through $3 exits 0 (got $?)" [ $? -eq 0 ]
  expect "status report" said "Hand Control"
  result "a-$1"
}

# 1 when the driver of DEVICE has its low-latency flag (ASYNC_LOW_LATENCY) set, else 0.
lowLatencyFlag() {
  chroot /host /usr/bin/python3 -c "
import fcntl, os, struct
fd = os.open('$1', os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
serial = fcntl.ioctl(fd, 0x541E, bytes(80))  # TIOCGSERIAL
print(struct.unpack_from('i', serial, 16)[0] >> 13 & 1)"
}

scenarioB() { # NAME COM DEVICE
  before=$(stty -F "$3" -g)
  flagBefore=$(lowLatencyFlag "$3")
  [ "$3" = /dev/ttyUSB0 ] && timerBefore=$(cat $latency)
  # g) the driver's low-latency setting, looked at while the program runs
  (while :; do
    lowLatencyFlag "$3"
    [ "$3" = /dev/ttyUSB0 ] && echo "timer $(cat $latency)"
    sleep 0.2
  done) >/tmp/latency &
  watcher=$!
  cli program "$image" --port "$2"
  code=$?
  kill $watcher
  flags=$(grep -E '^[01]$' /tmp/latency | sort -u | tr '\n' ' ')
  timers=$(sed -n 's/^timer //p' /tmp/latency | sort -un | tr '\n' ' ')
  expect "program exits 0 (got $code)" [ $code -eq 0 ]
  expect "Programming Complete" said "Programming Complete"
  cli verify "$image" --port "$3" --fast
  expect "verify exits 0 (got $?)" [ $? -eq 0 ]
  expect "Contents are Identical" said "Contents are Identical"
  result "b-$1"
  # g) what the port leaves behind
  after=$(stty -F "$3" -g)
  expect "termios as before ($before / $after)" [ "$before" = "$after" ]
  case " $flags" in *" 1 "*) ;; *) expect "low latency while open (seen: $flags)" false ;; esac
  expect "low latency put back to $flagBefore" [ "$(lowLatencyFlag "$3")" = "$flagBefore" ]
  if [ "$3" = /dev/ttyUSB0 ]; then
    # QEMU's chip reports a timer of 0 where a real one has 16 ms; low latency reads 1 either way.
    case " $timers" in *" 1 "*) ;; *) expect "latency timer 1 ms while open (seen: $timers)" false ;; esac
    expect "latency timer back to $timerBefore ms" [ "$(cat $latency)" = "$timerBefore" ]
  fi
  result "g-$1"
}

# c) and d): the adapter pulled in the middle of STEP, then put back.
scenarioC() { # STEP TOUCHES-FLASH COMMAND...
  step=$1
  touches=$2
  shift 2
  say "pull $step"
  cli "$@"
  code=$?
  say "ended $step"
  first=$(grep -v '^ *$' "$err" | head -1)
  expect "exit 3 (got $code)" [ $code -eq 3 ]
  expect "the lost link named first (\"$first\")" [ "$first" = "The connection to the hand control was lost." ]
  expect "no retry question" notSaid "Retry"
  expect "no verify error" notSaid "Error Verifying"
  if [ "$touches" = yes ]; then
    expect "firmware incomplete" said "firmware is incomplete"
  fi
  pulls=$((pulls + 1))
  cli history
  expect "a history line" [ "$(grep -c 'Connection lost' "$out")" -eq $pulls ]
  result "c-$step"
  expect "the adapter came back" waitForDevice /dev/ttyUSB0
  cli ports
  expect "the same COM name" said "COM5  /dev/ttyUSB0"
  cli status --port COM5
  expect "status works again (exit $?)" [ $? -eq 0 ]
  result "d-$step"
}

scenarioE() { # NAME COM DEVICE
  rm -f /tmp/holder
  # Another program of the same user holds it, as a terminal program would.
  chroot /host /usr/bin/setpriv --reuid=1000 --regid=1000 --groups=20 /usr/bin/python3 -c "
import fcntl, os, sys, termios, time
fd = os.open('$3', os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
fcntl.ioctl(fd, termios.TIOCEXCL)
print(os.getpid(), flush=True)
time.sleep(60)" >/tmp/holder &
  holder=$!
  n=0
  while [ ! -s /tmp/holder ] && [ $n -lt 100 ]; do sleep 0.1; n=$((n + 1)); done
  cli status --port "$2"
  code=$?
  expect "exit 3 (got $code)" [ $code -eq 3 ]
  expect "the holder named" said "in use by python3 (process $(cat /tmp/holder))"
  kill $holder
  wait $holder 2>/dev/null
  outsider status --port "$2"
  code=$?
  expect "outsider exits 3 (got $code)" [ $code -eq 3 ]
  expect "told to join dialout" said "sudo usermod -aG dialout"
  result "e-$1"
}

scenarioF() {
  # The host puts a hand control that falls silent after its first page select on the line.
  say "swap f-silent"
  n=0
  while [ ! -e "/host$repo/build/driver-lab/run/f-ready" ] && [ $n -lt 300 ]; do sleep 0.1; n=$((n + 1)); done
  say "pull f-silent"
  cli program "$image" --port COM2 --retries 1
  code=$?
  say "ended f-silent"
  expect "exit 3 (got $code)" [ $code -eq 3 ]
  expect "the hand control stopped answering" said "stopped acknowledging"
  expect "firmware incomplete" said "firmware is incomplete"
  result "f-uart"
}

mkdir -p /host/tmp/lab
chown 1000:1000 /host/tmp/lab
chmod 700 /host/tmp/lab
# The version table knows the sample's release, so nothing needs --force.
printf '[VERSIONS]\r\n   Version      = A,GT,1234,4,06\r\n' >/host/tmp/lab/Pylorn.ver
waitForDevice /dev/ttyUSB0 || say "no ttyUSB0"
scenarioA uart COM2 /dev/ttyS1
scenarioA ftdi COM5 /dev/ttyUSB0
scenarioB uart COM2 /dev/ttyS1
scenarioB ftdi COM5 /dev/ttyUSB0
scenarioE uart COM2 /dev/ttyS1
scenarioE ftdi COM5 /dev/ttyUSB0
scenarioC erase yes program "$image" --port COM5
scenarioC run yes program "$image" --port COM5
scenarioC block-sums no verify "$image" --port COM5 --fast
scenarioC read-back no read /tmp/lab/back.bin --port /dev/ttyUSB0
scenarioF
say "done"
