#!/usr/bin/env bash
# Builds the Debian package with CPack from a Release build of its own, hardened with the flags
# Debian builds its own packages with; the binaries go in stripped, their debug information into
# a pylorn-dbgsym package beside it. Compiler warnings do not stop a package build.
#
#   scripts/package.sh                build-package/, then build/pylorn_<version>_amd64.deb
#                                     (and build/pylorn-dbgsym_<version>_amd64.ddeb)
#   scripts/package.sh --check        the same, then lintian (any error or warning fails), and as
#                                     root: install it with apt-get, run both programs from the
#                                     installed paths, remove it and check that nothing is left
#   scripts/package.sh --arch arm64   cross-builds for arm64 (a Raspberry Pi) in build-arm64/,
#                                     runs the unit and engine tests there under qemu-user, and
#                                     writes build-arm64/pylorn_<version>_arm64.deb
#                                     (scripts/cross-arm64.sh, which says what it installs)
set -euo pipefail
cd "$(dirname "$0")/.."

check=false
arch=$(dpkg --print-architecture)
while (($#)); do
  case "$1" in
    --check) check=true ;;
    --arch)
      arch=${2:?--arch needs an architecture}
      shift
      ;;
    *)
      echo "usage: scripts/package.sh [--check] [--arch arm64]" >&2
      exit 2
      ;;
  esac
  shift
done

scripts/deps.sh
if [[ "$arch" == arm64 && "$(dpkg --print-architecture)" != arm64 ]]; then
  if [[ $check == true ]]; then exec scripts/cross-arm64.sh --check; fi
  exec scripts/cross-arm64.sh
elif [[ "$arch" != "$(dpkg --print-architecture)" ]]; then
  echo "package: cannot build for $arch here" >&2
  exit 2
fi

# Debian's hardening flags (stack protector, fortified functions, relro, bind now) and -g for
# the dbgsym package; the Release build type adds its optimisation.
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
options=(-DCMAKE_BUILD_TYPE=Release -DPYLORN_WARNINGS_AS_ERRORS=OFF -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON
  "-DCMAKE_CXX_FLAGS=$CPPFLAGS $CXXFLAGS" "-DCMAKE_EXE_LINKER_FLAGS=$LDFLAGS")
[[ -f build-package/CMakeCache.txt ]] || options+=(-G Ninja)
command -v ccache >/dev/null && options+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build-package "${options[@]}" >/dev/null
cmake --build build-package -j "$(nproc)" --target Pylorn pylorn-cli pylorn_help pylorn_dist
rm -f build-package/pylorn*.deb
(cd build-package && cpack -G DEB >/dev/null)
mkdir -p build
rm -f build/pylorn_*.deb build/pylorn-dbgsym_*.ddeb
mv build-package/pylorn_*.deb build/
package=$(ls build/pylorn_*.deb)
echo "package: $package ($(scripts/package-dbgsym.sh build-package "$package"))"
[[ $check == true ]] || exit 0

scripts/lintian-check.sh "$package"

if [[ $(id -u) -ne 0 ]]; then
  echo "package check: needs root to install the package; skipped"
  exit 0
fi
fail() {
  echo "package check: $*" >&2
  exit 1
}
export DEBIAN_FRONTEND=noninteractive
apt-get install -y -qq "./$package" >/dev/null || fail "apt-get could not install $package"
files=$(dpkg -L pylorn)
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT

[[ $(pylorn-cli --version) == "Pylorn $(dpkg-query -W -f='${Version}' pylorn)" ]] || fail "pylorn-cli --version"
[[ $(/usr/bin/Pylorn --version) == Pylorn* ]] || fail "Pylorn --version"
[[ $(env -u DISPLAY -u QT_QPA_PLATFORM /usr/bin/Pylorn --help) == Usage:* ]] || fail "Pylorn --help"
HOME=$home pylorn-cli history >/dev/null || fail "pylorn-cli history"
[[ -d "$home/.local/share/Pylorn" ]] || fail "the installed program keeps its files in ~/.local/share/Pylorn"
man -w pylorn-cli >/dev/null || fail "man pylorn-cli"
# The window, offscreen: it must come up and stay up until it is ended. It starts in a folder of
# its own, as from a desktop menu: nothing it writes may land in the source tree.
(cd "$home" && HOME=$home QT_QPA_PLATFORM=offscreen exec /usr/bin/Pylorn) &
window=$!
sleep 2
kill -0 "$window" 2>/dev/null || fail "the window did not stay up"
kill "$window"
wait "$window" 2>/dev/null || true

apt-get remove -y -qq --purge pylorn >/dev/null || fail "apt-get could not remove the package"
while read -r path; do
  [[ -f "$path" ]] && fail "$path is left after removal"
done <<<"$files"
echo "package check: installed, ran from /usr/bin, removed without a trace"
