#!/usr/bin/env bash
# Builds moralfix and runs it on a scratch copy of the example game directory.
# The build is build-example/, a directory of its own, so that a hand build in
# build/ keeps its tests and startup-state.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build-example -DBUILD_TESTING=OFF >/dev/null
cmake --build build-example -j "$(nproc)" >/dev/null
scratch=$(mktemp -d)
cp -r examples/. "$scratch"
echo "game directory: $scratch"
status=0
(cd "$scratch" && "$OLDPWD/build-example/moralfix" "$@") || status=$?
echo
echo "exit status: $status"
ls -l "$scratch"
