#!/usr/bin/env bash
# Cross-builds the programs and their tests for 64-bit and 32-bit ARM Linux
# (build-arm64/, build-armhf/), warnings as errors, and runs every test of
# each under qemu-user: the unit tests, the whole end-to-end suite against
# the ARM programs (the fault runs too) and the Debian package test. Installs
# the Debian packages that are missing with scripts/deps.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh --tests qemu-user-static g++-aarch64-linux-gnu g++-arm-linux-gnueabihf googletest

jobs=$(nproc)
for target in aarch64-linux-gnu:arm64 arm-linux-gnueabihf:armhf; do
  toolchain=${target%%:*}
  arch=${target##*:}
  echo "== $arch ($toolchain), under qemu"
  cmake -S . -B "build-$arch" -DCMAKE_TOOLCHAIN_FILE="cmake/$toolchain.cmake" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DMORALFIX_WERROR=ON >/dev/null
  cmake --build "build-$arch" -j "$jobs"
  ctest --test-dir "build-$arch" --output-on-failure -j "$jobs" </dev/null
done
