# Cross-builds for 64-bit ARM (a Raspberry Pi with a 64-bit system) on a Debian PC, with Debian's
# cross compiler and the arm64 libraries installed beside the machine's own (multiarch):
#
#   cmake -S . -B build-arm64 --toolchain cmake/aarch64-linux-gnu.cmake
#
# scripts/cross-arm64.sh installs what this needs. Qt's code generators (moc, rcc) are the
# machine's own; the programs built here run through qemu-user, which CTest puts before every
# test and the tests before every program they start (the machine need not know arm64 binaries).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# The arm64 libraries and their CMake files live in the multiarch folders of the machine's own
# tree: /usr/lib/aarch64-linux-gnu.
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)

# Qt's tools that run during the build come from the machine's Qt.
set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)
set(PYLORN_DEBIAN_ARCHITECTURE arm64)
