#!/usr/bin/env bash
# Builds every program and test with g++ and with clang, warnings as errors,
# and runs every test with each build.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh --tests
jobs=$(nproc)
for compiler in g++ clang++; do
  dir=build-test-$compiler
  CXX=$compiler cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORALFIX_WERROR=ON >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs"
done
