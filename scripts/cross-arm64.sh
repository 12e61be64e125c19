#!/usr/bin/env bash
# Cross-builds Pylorn for arm64 (a Raspberry Pi with a 64-bit system) on a Debian amd64 machine
# in build-arm64/, runs the unit and engine tests there under qemu-user, and writes
# build-arm64/pylorn_<version>_arm64.deb with its dbgsym package beside it. scripts/package.sh
# --arch arm64 and ./test --arm64 run it; it prints how long it took.
#
#   scripts/cross-arm64.sh            build, test, package
#   scripts/cross-arm64.sh --check    the same, then lintian on both packages
#
# It installs Debian's cross compiler, qemu-user and the arm64 builds of the libraries beside the
# machine's own (multiarch: dpkg --add-architecture arm64). An arm64 library must be the very
# version of the machine's own build of it, so apt-get UPGRADES SOME AMD64 PACKAGES (Qt, curl,
# the C library...) to the archive's current version when it installs their arm64 builds.
set -euo pipefail
cd "$(dirname "$0")/.."
started=$SECONDS
scripts/deps.sh g++-aarch64-linux-gnu binutils-aarch64-linux-gnu qemu-user qt6-base-dev-tools \
  qt6-base-dev:arm64 qt6-serialport-dev:arm64 libcurl4-openssl-dev:arm64 libgtest-dev:arm64 libgmock-dev:arm64

# The package's flags, as for amd64 (scripts/package.sh), from dpkg-buildflags for arm64.
eval "$(DEB_HOST_ARCH=arm64 DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
options=(--toolchain cmake/aarch64-linux-gnu.cmake -DCMAKE_BUILD_TYPE=Release -DPYLORN_WARNINGS_AS_ERRORS=OFF
  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON "-DCMAKE_CXX_FLAGS=$CPPFLAGS $CXXFLAGS" "-DCMAKE_EXE_LINKER_FLAGS=$LDFLAGS")
[[ -f build-arm64/CMakeCache.txt ]] || options+=(-G Ninja)
command -v ccache >/dev/null && options+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build-arm64 "${options[@]}" >/dev/null

# The unit and engine tests: the test programs of these folders.
suites=(text diag settings wizard engine)
cmake --build build-arm64 -j "$(nproc)" --target Pylorn pylorn-cli hcsim pylorn_help pylorn_dist \
  "${suites[@]/#/test_}"
echo "== the unit and engine tests under qemu-user"
QT_QPA_PLATFORM=offscreen ctest --test-dir build-arm64 --output-on-failure -j "$(nproc)" \
  -L "^($(IFS='|'; echo "${suites[*]}"))\$"

rm -f build-arm64/pylorn*.deb build-arm64/pylorn*.ddeb
# dpkg-shlibdeps reads the arm64 libraries' dependency information for the Depends line.
(cd build-arm64 && DEB_HOST_ARCH=arm64 cpack -G DEB >/dev/null)
package=$(ls build-arm64/pylorn_*_arm64.deb)
echo "package: $package ($(OBJCOPY=aarch64-linux-gnu-objcopy scripts/package-dbgsym.sh build-arm64 "$package"))"
dpkg-deb -f "$package" Architecture Depends
[[ "${1:-}" == --check ]] && scripts/lintian-check.sh "$package"
echo "arm64: built, tested under qemu-user and packaged in $((SECONDS - started)) s"
