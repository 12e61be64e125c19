#!/usr/bin/env bash
# The driver lab: pylorn-cli on the kernel's own serial drivers, the 8250 (a 16550 UART) and
# ftdi_sio (an FTDI USB adapter on xHCI), in an emulated PC, with the simulated hand control
# (hcsim) on the host side of each. Users plug in such ports, not pseudo-terminals: an adapter
# can be pulled out and put back, a UART never hangs up, and both have real driver queues.
#
# The PC is QEMU (software emulation; KVM only with DRIVER_LAB_KVM=1 where it boots) running a
# stock Debian kernel, fetched once with apt-get download and unpacked under build/driver-lab
# (never installed), and a busybox initramfs. The host's root is shared read-only over 9p, which
# gives the guest the build and its Qt and libcurl; pylorn-cli runs there as a user of the
# dialout group. The scenarios are in scripts/driver-lab-guest.sh; each prints one line, and the
# lab ends with "N passed, N failed". On a failure it prints the guest's console and the
# simulators' logs.
#
#   scripts/driver-lab.sh
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
lab=$repo/build/driver-lab
run=$lab/run
began=$(date +%s%N)

scripts/deps.sh
[[ -x build/bin/pylorn-cli && -x build/bin/hcsim ]] || scripts/build.sh pylorn-cli hcsim

ms() { echo $((($(date +%s%N) - began) / 1000000)); }
say() { printf '%s\n' "$*"; }

# --- the kernel, fetched once ---------------------------------------------------------------
fetchKernel() {
  [[ -f $lab/kernel/vmlinuz ]] && return
  local package
  package=$(apt-cache depends linux-image-amd64 | awk '/Depends: linux-image-[0-9]/ { print $2; exit }')
  [[ -n $package ]] || { say "driver lab: no stock kernel package known to apt"; exit 1; }
  rm -rf "$lab/kernel" "$lab/download"
  mkdir -p "$lab/download"
  # apt warns that it fetches as root into a folder its own user cannot reach; that is meant.
  (cd "$lab/download" && apt-get download -q "$package" 2>&1 | grep -v unsandboxed || true)
  dpkg-deb -x "$lab"/download/*.deb "$lab/download/unpacked"
  mkdir -p "$lab/kernel"
  mv "$lab"/download/unpacked/boot/vmlinuz-* "$lab/kernel/vmlinuz"
  mv "$lab"/download/unpacked/lib/modules/* "$lab/kernel/modules"
  rm -rf "$lab/download"
}

# --- the initramfs: busybox, the modules for xHCI, ftdi_sio and 9p, and an init -------------
moduleFile() { find "$lab/kernel/modules/kernel" -name "$1.ko" -print -quit; }
# Prints the modules `name` needs, then `name`, each once (modules.dep comes with installing).
declare -A listed=()
withDependencies() {
  local name=${1//-/_} file dependency
  [[ -n ${listed[$name]:-} ]] && return
  listed[$name]=1
  file=$(moduleFile "$name")
  [[ -z $file ]] && file=$(moduleFile "${name//_/-}")
  [[ -n $file ]] || return 0 # built into the kernel
  for dependency in $(strings -a "$file" | sed -n 's/^depends=//p' | tr ',' ' '); do
    withDependencies "$dependency"
  done
  echo "$file"
}

makeInitramfs() {
  local tree=$lab/initramfs module
  [[ -f $lab/initramfs.gz && $lab/initramfs.gz -nt $0 ]] && return
  rm -rf "$tree"
  mkdir -p "$tree"/{bin,dev,proc,sys,tmp,host,etc,lib/modules}
  cp /bin/busybox "$tree/bin/busybox"
  for module in xhci_pci ftdi_sio 9pnet_virtio 9p virtio_pci; do withDependencies "$module"; done >"$lab/modules.list"
  while read -r module; do
    cp "$module" "$tree/lib/modules/"
    basename "$module" >>"$tree/lib/modules/order"
  done <"$lab/modules.list"
  cat >"$tree/init" <<'EOF'
#!/bin/busybox sh
/bin/busybox --install -s /bin
export PATH=/bin
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev
for module in $(cat /lib/modules/order); do insmod /lib/modules/$module 2>/dev/null; done
mount -t tmpfs tmp /tmp
# What udev does on Debian: serial devices, a replugged adapter included, belong to dialout.
(while :; do
  for device in /dev/ttyS[0-9]* /dev/ttyUSB[0-9]*; do
    [ -c "$device" ] && [ "$(stat -c %g "$device")" != 20 ] && chgrp 20 "$device" && chmod 660 "$device"
  done
  sleep 0.05
done) &
mount -t 9p -o trans=virtio,version=9p2000.L,ro,msize=262144 hostroot /host
for fs in devtmpfs:dev proc:proc sysfs:sys tmpfs:tmp tmpfs:run; do mount -t ${fs%%:*} ${fs%%:*} /host/${fs#*:}; done
chmod 1777 /host/tmp /host/run
mkdir -m 1777 /host/run/lock
repo=$(sed -n 's/.*lab.repo=\([^ ]*\).*/\1/p' /proc/cmdline)
# The checkout has a share of its own: one under /tmp or /run would be hidden by the mounts above.
mkdir -p /host$repo
mount -t 9p -o trans=virtio,version=9p2000.L,ro,msize=262144 repo /host$repo
echo "LAB booted"
sh /host$repo/scripts/driver-lab-guest.sh "$repo"
poweroff -f
EOF
  chmod +x "$tree/init"
  (cd "$tree" && find . | busybox cpio -o -H newc 2>/dev/null | gzip -1) >"$lab/initramfs.gz"
}

# --- the simulated hand controls on the host ------------------------------------------------
declare -A hcsimPid=() hcsimTerminal=()
startHcsim() { # NAME [hcsim options...]
  local name=$1
  shift
  rm -f "$run/$name.ready"
  build/bin/hcsim --ready-file "$run/$name.ready" --baud 19200 --erase-ms 3000 --log "$run/$name.log" \
    --dump "$run/$name.dump" "$@" >/dev/null 2>>"$run/$name.err" &
  hcsimPid[$name]=$!
  for _ in $(seq 100); do [[ -s $run/$name.ready ]] && break; sleep 0.05; done
  hcsimTerminal[$name]=$(cat "$run/$name.ready")
}
stopHcsim() { kill "${hcsimPid[$1]}" 2>/dev/null && wait "${hcsimPid[$1]}" 2>/dev/null || true; }

# --- QEMU and its machine protocol ----------------------------------------------------------
qmp() { # JSON command: sends it and prints the answer
  python3 - "$run/qmp.sock" "$1" <<'EOF'
import json, socket, sys
s = socket.socket(socket.AF_UNIX)
s.connect(sys.argv[1])
f = s.makefile("rw")
f.readline()
for command in ('{"execute":"qmp_capabilities"}', sys.argv[2]):
    f.write(command + "\n"); f.flush()
    while True:
        answer = json.loads(f.readline())
        if "return" in answer or "error" in answer:
            break
print(json.dumps(answer))
EOF
}
# Waits up to `seconds` for `pattern` in the guest's console; false at the time-out.
awaitConsole() { # PATTERN SECONDS
  local deadline=$((SECONDS + $2))
  until grep -qF -- "$1" "$run/console.log" 2>/dev/null; do
    ((SECONDS < deadline)) || return 1
    kill -0 "$qemu" 2>/dev/null || return 1
    sleep 0.02
  done
}
# Waits until `name`'s log holds `count` more commands starting with `prefix` than now.
logged() { grep -c "\"$2" "$run/$1.log" 2>/dev/null || true; }
awaitCommands() { # NAME PREFIX COUNT
  local deadline=$((SECONDS + 60)) wanted=$(($(logged "$1" "$2") + $3))
  until (($(logged "$1" "$2") >= wanted)); do
    ((SECONDS < deadline)) || return 1
    sleep 0.01
  done
}

# QEMU 7.2 can crash when bytes reach a usb-serial device that is being removed, so its hand
# control is frozen first: for the guest, the adapter is pulled all the same.
pullAdapter() {
  kill -STOP "${hcsimPid[ftdi]}"
  sleep 0.02
  qmp '{"execute":"device_del","arguments":{"id":"ftdi0"}}' >/dev/null || true
}
# A fresh hand control on a fresh terminal behind the adapter, which is then plugged back in.
replugAdapter() {
  for _ in $(seq 50); do
    qmp '{"execute":"qom-list","arguments":{"path":"/machine/peripheral"}}' 2>/dev/null | grep -q '"ftdi0"' || break
    sleep 0.1
  done
  qmp '{"execute":"chardev-remove","arguments":{"id":"ftdi"}}' >/dev/null || true
  kill -CONT "${hcsimPid[ftdi]}"
  stopHcsim ftdi
  startHcsim ftdi --image "$run/small.bin"
  qmp "{\"execute\":\"chardev-add\",\"arguments\":{\"id\":\"ftdi\",\"backend\":{\"type\":\"serial\",\"data\":{\"device\":\"${hcsimTerminal[ftdi]}\"}}}}" >/dev/null || true
  qmp '{"execute":"device_add","arguments":{"driver":"usb-serial","bus":"xhci.0","chardev":"ftdi","id":"ftdi0"}}' >/dev/null || true
}

# Pulls the adapter once `trigger` has happened and times the message.
declare -A faultMs=()
pullDuring() { # STEP WAIT-FOR...
  local step=$1 pulledAt
  shift
  awaitConsole "LAB pull $step" 240 || return 1
  "$@"
  pullAdapter
  pulledAt=$(ms) # QEMU has answered: the adapter is gone
  awaitConsole "LAB ended $step" 60 || return 1
  faultMs[$step]=$(($(ms) - pulledAt))
  replugAdapter
}

fetchKernel
makeInitramfs
rm -rf "$run"
mkdir -p "$run"
build/bin/hcsim --make-image "$run/small.bin" --csum 1234 >/dev/null
startHcsim uart
startHcsim ftdi

accel=tcg
[[ ${DRIVER_LAB_KVM:-0} == 1 && -w /dev/kvm ]] && accel=kvm
# ttyS0 is the console (a file here), ttyS1 the 16550 wired to hcsim; the FTDI adapter on xHCI.
qemu-system-x86_64 -machine pc,accel=$accel -m 768 -smp 1 -display none -monitor none \
  -no-reboot -kernel "$lab/kernel/vmlinuz" -initrd "$lab/initramfs.gz" \
  -append "console=ttyS0 panic=-1 quiet lab.repo=$repo" \
  -serial "file:$run/console.log" \
  -chardev "serial,id=uart,path=${hcsimTerminal[uart]}" -device isa-serial,chardev=uart \
  -device qemu-xhci,id=xhci \
  -chardev "serial,id=ftdi,path=${hcsimTerminal[ftdi]}" -device usb-serial,bus=xhci.0,chardev=ftdi,id=ftdi0 \
  -fsdev local,id=hostroot,path=/,security_model=none,readonly=on,multidevs=remap \
  -device virtio-9p-pci,fsdev=hostroot,mount_tag=hostroot \
  -fsdev "local,id=repo,path=$repo,security_model=none,readonly=on,multidevs=remap" \
  -device virtio-9p-pci,fsdev=repo,mount_tag=repo \
  -qmp "unix:$run/qmp.sock,server=on,wait=off" 2>"$run/qemu.err" &
qemu=$!
trap 'kill $qemu 2>/dev/null || true; for n in "${!hcsimPid[@]}"; do stopHcsim "$n"; done' EXIT

trouble=""
bootMs=$(ms)
awaitConsole "LAB booted" 180 || trouble="the guest did not boot"
bootMs=$(($(ms) - bootMs))
if [[ -z $trouble ]]; then
  # b) confirmed by the simulators' flash after the runs
  # c) the erase takes 3 s from the status on; a run begins with its page select
  duringErase() { awaitCommands ftdi "@@3" 1 && sleep 1; }
  duringRun() { awaitCommands ftdi "@@101" 1 && sleep 0.5; }
  pullDuring erase duringErase || trouble="erase"
  pullDuring run duringRun || trouble="run"
  pullDuring block-sums awaitCommands ftdi "@@8" 20 || trouble="block sums"
  pullDuring read-back awaitCommands ftdi "@@6" 5 || trouble="read-back"
  # f) the UART's far end falls silent: a hand control that stops after its first page select
  awaitConsole "LAB swap f-silent" 240 || trouble="f"
fi
if [[ -z $trouble ]]; then
  stopHcsim uart
  # b) the simulator's flash holds the image the UART programmed
  if cmp -s "$run/uart.dump" "$run/small.bin"; then flash=PASS; else flash=FAIL; fi
  startHcsim uart --hang-up-after-commands 5
  qmp "{\"execute\":\"chardev-change\",\"arguments\":{\"id\":\"uart\",\"backend\":{\"type\":\"serial\",\"data\":{\"device\":\"${hcsimTerminal[uart]}\"}}}}" >"$run/change.log" || true
  touch "$run/f-ready"
  awaitCommands uart "@@101" 1 || trouble="f"
  silentAt=$(ms)
  awaitConsole "LAB ended f-silent" 120 || trouble="f"
  faultMs[f-silent]=$(($(ms) - silentAt))
  awaitConsole "LAB done" 60 || trouble="the scenarios did not end"
fi
wait "$qemu" 2>/dev/null || true

passed=0
failed=0
while read -r _ _ name verdict rest; do
  extra=""
  case $name in
    c-*) extra="  (pulled to message: ${faultMs[${name#c-}]:-?} ms)" ;;
    f-*) extra="  (silent to message: ${faultMs[f-silent]:-?} ms)" ;;
  esac
  say "$name: $verdict $rest$extra"
  [[ $verdict == PASS ]] && passed=$((passed + 1)) || failed=$((failed + 1))
done < <(grep -a '^LAB result ' "$run/console.log" | tr -d '\r')
say "b-uart-flash: ${flash:-FAIL} the simulator's flash holds the image"
[[ ${flash:-} == PASS ]] && passed=$((passed + 1)) || failed=$((failed + 1))
[[ -n $trouble ]] && failed=$((failed + 1)) && say "lab: stopped at $trouble"
say "driver lab: $((($(ms)) / 1000)) s in all, the guest booted in $((bootMs / 1000)) s ($accel)"
if ((failed > 0)); then
  say "--- the guest's console"
  tr -d '\r' <"$run/console.log"
  for name in uart ftdi; do
    say "--- hcsim $name"
    cat "$run/$name.err" "$run/$name.log" 2>/dev/null | tail -40
  done
fi
say "$passed passed, $failed failed"
((failed == 0))
