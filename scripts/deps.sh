#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need, when any is missing.
# apt-get update runs only when something has to be installed.
#
#   scripts/deps.sh              what the build, the tests and the demo need
#   scripts/deps.sh PACKAGE...   those packages instead; NAME:ARCH first adds the architecture
#                                ARCH to dpkg's (multiarch)
set -euo pipefail

packages=(
  cmake g++ ninja-build pkg-config
  qt6-base-dev qt6-serialport-dev libqt6serialport6
  libcurl4-openssl-dev
  libgtest-dev libgmock-dev
  python3 fonts-dejavu-core fonts-liberation
  clang libclang-rt-dev clang-format clang-tidy
  dpkg-dev desktop-file-utils appstream man-db groff-base
  # the driver lab: an emulated PC with a 16550 and an FTDI adapter
  qemu-system-x86 busybox-static
  # the desktop's D-Bus services stood in for, and the screen reader's view of the window
  dbus-daemon dbus-bin python3-dbus python3-gi
  xvfb at-spi2-core python3-pyatspi
)

(($#)) && packages=("$@")

# A package counts for the machine's own architecture (or all) unless named NAME:ARCH: with a
# second architecture added, a library may be installed for one and not the other.
native=$(dpkg --print-architecture)
missing=()
for package in "${packages[@]}"; do
  wanted=$native
  [[ "$package" == *:* ]] && wanted=${package#*:}
  status=$(dpkg-query -W -f='${Status} ${Architecture}\n' "$package" 2>/dev/null || true)
  grep -qE "^install ok installed ($wanted|all)\$" <<<"$status" || missing+=("$package")
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=""
  [[ $(id -u) -eq 0 ]] || sudo="sudo"
  for package in "${missing[@]}"; do
    [[ "$package" == *:* ]] || continue
    dpkg --print-foreign-architectures | grep -qx "${package#*:}" || $sudo dpkg --add-architecture "${package#*:}"
  done
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
