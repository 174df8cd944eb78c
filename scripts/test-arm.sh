#!/usr/bin/env bash
# Cross-builds the programs and their tests for 64-bit and 32-bit ARM Linux
# (build-arm64/, build-armhf/), warnings as errors, runs their unit tests,
# the install test and the Debian package test under qemu-user, and runs
# the end-to-end suite of a build of this machine against the ARM programs,
# each program it starts under qemu: after a test that their programs make
# this machine's host calls one by one, its fault sweeps fail, kill at and
# change the world around every call site (each call outside the record
# loops, and the first and last pass of each loop), not every call, which
# the build of this machine does (tests/README.md says why nothing is lost).
# Installs the Debian packages that are missing with scripts/deps.sh.
#   MORALFIX_HARNESS_BUILD: the build of this machine whose end-to-end suite
#   runs (default: build-arm-harness/, built here)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

scripts/deps.sh --tests qemu-user-static g++-aarch64-linux-gnu g++-arm-linux-gnueabihf googletest

jobs=$(nproc)
harness=${MORALFIX_HARNESS_BUILD:-}
if [[ -z $harness ]]; then
  harness=$root/build-arm-harness
  cmake -S . -B "$harness" -DMORALFIX_WERROR=ON >/dev/null
  cmake --build "$harness" -j "$jobs" --target e2e_tests
fi

# target:arch:emulator:processor
for target in aarch64-linux-gnu:arm64:qemu-aarch64-static:cortex-a53 \
  arm-linux-gnueabihf:armhf:qemu-arm-static:cortex-a7; do
  IFS=: read -r toolchain arch qemu cpu <<<"$target"
  echo "== $arch ($toolchain), under qemu"
  cmake -S . -B "build-$arch" -DCMAKE_TOOLCHAIN_FILE="cmake/$toolchain.cmake" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DMORALFIX_WERROR=ON -DMORALFIX_E2E_TESTS=OFF >/dev/null
  cmake --build "build-$arch" -j "$jobs"
  # The unit tests in as many processes as there are cores, not one a test:
  # under qemu, starting the test program for each test costs more than the
  # tests.
  pids=()
  for ((shard = 0; shard < jobs; shard++)); do
    (cd "build-$arch/tests" && GTEST_TOTAL_SHARDS=$jobs GTEST_SHARD_INDEX=$shard $qemu -cpu "$cpu" ./unit_tests \
      >"unit-tests-$shard.log" 2>&1) &
    pids+=($!)
  done
  failed=0
  for ((shard = 0; shard < jobs; shard++)); do
    wait "${pids[$shard]}" || { cat "build-$arch/tests/unit-tests-$shard.log" && failed=1; }
    tail -n 1 "build-$arch/tests/unit-tests-$shard.log"
  done
  ((failed == 0))
  ctest --test-dir "build-$arch" --output-on-failure --no-tests=error -j "$jobs" -LE "target-independent|unit" </dev/null
  echo "== $arch: the end-to-end suite of $harness, its fault sweeps over the call sites"
  MORALFIX_PATH=$root/build-$arch/moralfix STARTUP_STATE_PATH=$root/build-$arch/startup-state \
    FAULT_RUN_PATH=$root/build-$arch/tests/fault-run MORALFIX_TEST_EMULATOR="$qemu -cpu $cpu" \
    MORALFIX_FAULT_CALLS=sites \
    ctest --test-dir "$harness" --output-on-failure --no-tests=error -j "$jobs" -L e2e </dev/null
done
