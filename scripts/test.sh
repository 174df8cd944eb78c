#!/usr/bin/env bash
# Builds every program and test with g++ and with clang, warnings as errors,
# and runs every test with each build; then once more with AddressSanitizer
# and UndefinedBehaviorSanitizer; then runs the fuzz programs for a while;
# then cross-builds the Windows programs and runs the suite on them under wine.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh --tests
jobs=$(nproc)
build() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORALFIX_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}
CXX=g++ build build-test-gcc
CXX=clang++ build build-test-clang
CXX=clang++ build build-test-sanitize -DMORALFIX_SANITIZE=ON
FUZZ_SECONDS=${FUZZ_SECONDS:-30} scripts/fuzz.sh
scripts/test-windows.sh
# Last, the ARM programs (arm64, armhf): cross-built, the whole suite run under qemu.
scripts/test-arm.sh
