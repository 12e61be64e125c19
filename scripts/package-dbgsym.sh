#!/usr/bin/env bash
# Writes the debug information of the package's programs into a dbgsym package beside it, as
# Debian's own builds do: a file per program under /usr/lib/debug/.build-id, where gdb finds it
# by the program's build id once the package is installed next to the stripped programs.
#
#   scripts/package-dbgsym.sh BUILD_DIR PACKAGE.deb    writes PACKAGE's pylorn-dbgsym_*.ddeb
#
# OBJCOPY names the objcopy for the programs' architecture (objcopy by default).
set -euo pipefail
build=$1
package=$2
objcopy=${OBJCOPY:-objcopy}
version=$(dpkg-deb -f "$package" Version)
arch=$(dpkg-deb -f "$package" Architecture)
stage=$build/dbgsym
rm -rf "$stage"
mkdir -p "$stage/DEBIAN" "$stage/usr/share/doc"
ids=()
for program in Pylorn pylorn-cli; do
  id=$(LC_ALL=C readelf -n "$build/bin/$program" | awk '/Build ID:/ {print $3}')
  [[ -n "$id" ]] || { echo "package-dbgsym: $program has no build id" >&2; exit 1; }
  mkdir -p "$stage/usr/lib/debug/.build-id/${id:0:2}"
  "$objcopy" --only-keep-debug --compress-debug-sections "$build/bin/$program" \
    "$stage/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug"
  chmod 644 "$stage/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug"
  ids+=("$id")
done
# The documentation is the package's own, as in every dbgsym package.
ln -s pylorn "$stage/usr/share/doc/pylorn-dbgsym"
cat >"$stage/DEBIAN/control" <<CONTROL
Package: pylorn-dbgsym
Source: pylorn
Version: $version
Architecture: $arch
Maintainer: $(dpkg-deb -f "$package" Maintainer)
Installed-Size: $(du -sk --exclude=DEBIAN "$stage" | cut -f1)
Depends: pylorn (= $version)
Section: debug
Priority: optional
Auto-Built-Package: debug-symbols
Build-Ids: ${ids[*]}
Description: debug symbols for pylorn
CONTROL
(cd "$stage" && find usr -type f -print0 | sort -z | xargs -0 md5sum >DEBIAN/md5sums)
output=$(dirname "$package")/pylorn-dbgsym_${version}_${arch}.ddeb
dpkg-deb --root-owner-group -Zxz --build "$stage" "$output" >/dev/null
echo "$output"
