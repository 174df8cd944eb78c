#!/usr/bin/env bash
# Cross-builds the programs and their tests for 64-bit and 32-bit ARM Linux
# (build-arm64/, build-armhf/), warnings as errors, and runs every test of
# each under qemu-user: the unit tests, the whole end-to-end suite against
# the ARM programs (the fault runs too) and the Debian package test. Installs
# the Debian packages that are missing, as scripts/deps.sh does.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh --tests
packages=(qemu-user-static g++-aarch64-linux-gnu g++-arm-linux-gnueabihf googletest)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]} > 0)); then
  if [[ $(id -u) -eq 0 ]]; then
    apt=(apt-get)
  elif command -v sudo >/dev/null; then
    apt=(sudo apt-get)
  else
    echo "the ARM builds need these Debian packages: ${missing[*]}" >&2
    exit 1
  fi
  echo "installing ${missing[*]}" >&2
  "${apt[@]}" update -qq
  DEBIAN_FRONTEND=noninteractive "${apt[@]}" install -y -qq "${missing[@]}" >/dev/null
fi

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
