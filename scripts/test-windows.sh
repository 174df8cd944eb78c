#!/usr/bin/env bash
# Cross-builds the Windows programs (moralfix.exe, startup-state.exe, and
# the fault tests' fault-run.exe) into build-windows/, runs the Windows host
# layer's unit tests under wine, and runs the whole end-to-end suite against
# the Windows programs under wine, one test after another (wine fails now
# and then to start a program when many start at once), from a native build
# of the tests (MORALFIX_WINDOWS_FAULT_RUNS=1 adds the runs that fail each
# Windows call in turn). Installs the Debian packages that are missing with
# scripts/deps.sh.
#   MORALFIX_HARNESS_BUILD: the native build whose end-to-end suite runs
#   (default: build-windows/harness/, built here)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

scripts/deps.sh --tests g++-mingw-w64-x86-64 wine wine64 googletest

jobs=$(nproc)
cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DMORALFIX_WERROR=ON
cmake --build build-windows -j "$jobs"
harness=${MORALFIX_HARNESS_BUILD:-}
if [[ -z $harness ]]; then
  harness=$root/build-windows/harness
  cmake -S . -B "$harness" -DMORALFIX_WERROR=ON
  cmake --build "$harness" -j "$jobs" --target e2e_tests
fi

# A wine prefix of our own, made once, with no window and no downloads; one
# wine server for all the runs, stopped at the end. Wine's own background
# programs are started here, away from the tests' pipes: a test waits for its
# program's output to close, and they would hold it open.
export WINEPREFIX=$root/build-windows/wine-prefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
# (A server that is running already for the prefix is used as it is.) The
# server is keyed by the prefix's folder, which must be there for it to
# start: without it, each run would start and stop a server of its own.
mkdir -p "$WINEPREFIX"
wineserver --persistent </dev/null >/dev/null 2>&1 || true
trap 'wineserver --kill </dev/null >/dev/null 2>&1 || true' EXIT
wineboot </dev/null >/dev/null 2>&1

ctest --test-dir build-windows --output-on-failure --no-tests=error -j "$jobs" -LE target-independent </dev/null

export MORALFIX_PATH=$root/build-windows/moralfix.exe
export STARTUP_STATE_PATH=$root/build-windows/startup-state.exe
export FAULT_RUN_PATH=$root/build-windows/tests/fault-run.exe
export MORALFIX_TEST_RUNNER=wine
# The runs that fail, and kill the process at, each of a full run's two
# thousand Windows calls in turn are asked for with
# MORALFIX_WINDOWS_FAULT_RUNS=1 (they skip, saying so, without it): two wine
# processes for each call, so their shards run side by side, one process
# each (GoogleTest's own sharding), each one's output after the rest.
faults='Shards/EveryHostCall.*'
if [[ -z ${MORALFIX_WINDOWS_FAULT_RUNS:-} ]]; then
  "$harness/tests/e2e_tests" </dev/null
  exit 0
fi
"$harness/tests/e2e_tests" --gtest_filter="-$faults" </dev/null
logs=build-windows/fault-logs
rm -rf "$logs"
mkdir -p "$logs"
shards=$("$harness/tests/e2e_tests" --gtest_list_tests --gtest_filter="$faults" | grep -c '^  ')
pids=()
for ((shard = 0; shard < shards; shard++)); do
  GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$shard \
    "$harness/tests/e2e_tests" --gtest_filter="$faults" </dev/null >"$logs/$shard.log" 2>&1 &
  pids+=($!)
done
failed=0
for ((shard = 0; shard < shards; shard++)); do
  wait "${pids[$shard]}" || failed=1
  cat "$logs/$shard.log"
done
exit $failed
