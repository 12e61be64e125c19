#!/usr/bin/env bash
# Builds the Debian package (build/pylorn_<version>_<arch>.deb) with CPack from the build tree.
#
#   scripts/package.sh           build the package
#   scripts/package.sh --check   build it, install it with apt-get, run both programs from the
#                                installed paths, remove it and check that nothing of it is left
#                                (needs root; ./test runs this when it has root)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh
rm -f build/pylorn_*.deb
(cd build && cpack -G DEB >/dev/null)
package=$(ls build/pylorn_*.deb)
echo "package: $package"
[[ "${1:-}" == --check ]] || exit 0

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
HOME=$home pylorn-cli history >/dev/null || fail "pylorn-cli history"
[[ -d "$home/.local/share/Pylorn" ]] || fail "the installed program keeps its files in ~/.local/share/Pylorn"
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
