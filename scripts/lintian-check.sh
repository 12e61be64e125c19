#!/usr/bin/env bash
# Runs lintian on the Debian packages given, and on the dbgsym package beside each, and fails
# on any error or warning. Installs lintian when it is missing.
#
#   scripts/lintian-check.sh build/pylorn_1.0.0_amd64.deb
set -euo pipefail
"$(dirname "$0")"/deps.sh lintian
status=0
for package in "$@"; do
  debug=$(dirname "$package")/$(basename "$package" .deb | sed 's/^pylorn_/pylorn-dbgsym_/').ddeb
  for file in "$package" "$debug"; do
    [[ -f "$file" ]] || continue
    echo "lintian: $file"
    lintian --fail-on error,warning "$file" || status=1
    # A CMake list joined into the description shows as ";" starting its lines.
    if dpkg-deb -f "$file" Description | grep -q '^ *;'; then
      echo "$file: a line of the description starts with ';'" >&2
      status=1
    fi
  done
done
exit $status
