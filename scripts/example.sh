#!/usr/bin/env bash
# Builds moralfix and runs it on a scratch copy of the example game directory.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build -DBUILD_TESTING=OFF >/dev/null
cmake --build build -j "$(nproc)" >/dev/null
scratch=$(mktemp -d)
cp -r examples/. "$scratch"
echo "game directory: $scratch"
status=0
(cd "$scratch" && "$OLDPWD/build/moralfix" "$@") || status=$?
echo
echo "exit status: $status"
ls -l "$scratch"
