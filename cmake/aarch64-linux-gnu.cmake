# Cross build of the programs for 64-bit ARM Linux (arm64: Raspberry Pi OS
# 64-bit, Debian, Ubuntu) with Debian's cross compiler (package
# g++-aarch64-linux-gnu):
#
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
#   cmake --build build-arm64
#
# The programs are linked statically, as on x86-64, so they need no library
# of the board's. With qemu-user (package qemu-user-static) ctest runs the
# tests under qemu-aarch64-static.
set(MORALFIX_CROSS_TRIPLET aarch64-linux-gnu)
set(MORALFIX_QEMU qemu-aarch64-static)
# The tests run on the processor of the oldest 64-bit Raspberry Pi boards
# (Pi 3, Zero 2).
set(MORALFIX_QEMU_CPU cortex-a53)
set(MORALFIX_DEBIAN_ARCHITECTURE arm64)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
