# Cross build of the programs for 32-bit ARM Linux with hardware floating
# point (armhf: Raspberry Pi OS 32-bit, Debian, Ubuntu) with Debian's cross
# compiler (package g++-arm-linux-gnueabihf):
#
#   cmake -S . -B build-armhf -DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-gnueabihf.cmake
#   cmake --build build-armhf
#
# The programs are linked statically, as on x86-64, so they need no library
# of the board's. With qemu-user (package qemu-user-static) ctest runs the
# tests under qemu-arm-static.
set(MORALFIX_CROSS_TRIPLET arm-linux-gnueabihf)
set(MORALFIX_QEMU qemu-arm-static)
# The tests run on the processor of the oldest Raspberry Pi that takes
# armhf programs (Pi 2).
set(MORALFIX_QEMU_CPU cortex-a7)
set(MORALFIX_DEBIAN_ARCHITECTURE armhf)
set(CMAKE_SYSTEM_PROCESSOR arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
