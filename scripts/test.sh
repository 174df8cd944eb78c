#!/usr/bin/env bash
# Every test of the project, stage by stage: the formatting check; every
# program and test built with g++ and with clang, warnings as errors, and
# every test run with each build; once more with AddressSanitizer and
# UndefinedBehaviorSanitizer; the fuzz programs for a while; the Windows
# programs cross-built and the suite run on them under wine; the ARM
# programs (arm64, armhf) cross-built and the suite run on them under qemu.
# Each stage says when it starts and how long it took; the last line says
# whether all passed, or which stage failed.
#
# With --quick, for everyday work: the g++ build alone (in build-quick/) and
# its tests, a few minutes. The whole run is CI's.
#   test.sh [--quick]
set -euo pipefail
cd "$(dirname "$0")/.."
quick=false
case "$*" in
  --quick) quick=true ;;
  "") ;;
  *)
    echo "usage: scripts/test.sh [--quick]" >&2
    exit 2
    ;;
esac

stage="setup"
started=$SECONDS
stage_started=$SECONDS
passed=()
close_stage() {
  passed+=("$stage")
  echo "== $stage passed in $((SECONDS - stage_started)) s"
}
finish() {
  local status=$?
  echo
  if ((status == 0)); then
    close_stage
    echo "== all stages passed in $((SECONDS - started)) s: ${passed[*]}"
  else
    echo "== FAILED at stage \"$stage\" (status $status) after $((SECONDS - started)) s; passed before it: ${passed[*]:-none}"
  fi
}
trap finish EXIT
begin() {
  [[ $stage == setup ]] || close_stage
  stage=$1
  stage_started=$SECONDS
  echo
  echo "== $stage: starting"
}

scripts/deps.sh --tests
jobs=$(nproc)
build() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORALFIX_WERROR=ON "$@"
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure --no-tests=error -j "$jobs"
}

if $quick; then
  begin "gcc"
  CXX=g++ build build-quick
  exit 0
fi

begin "formatting"
scripts/check-format.sh
begin "gcc"
CXX=g++ build build-test-gcc
begin "clang"
CXX=clang++ build build-test-clang
begin "sanitizers"
CXX=clang++ build build-test-sanitize -DMORALFIX_SANITIZE=ON
begin "fuzzers"
FUZZ_SECONDS=${FUZZ_SECONDS:-30} scripts/fuzz.sh
begin "windows"
scripts/test-windows.sh
begin "arm"
scripts/test-arm.sh
