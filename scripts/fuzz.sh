#!/usr/bin/env bash
# Builds the fuzz programs with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for a bounded time from the seed
# inputs in tests/fuzz/corpus. Any crash, sanitizer report or hang fails.
#   FUZZ_SECONDS: how long each program runs (default 30)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh --tests
seconds=${FUZZ_SECONDS:-30}
CXX=clang++ cmake -S . -B build-fuzz -DMORALFIX_FUZZ=ON -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build-fuzz -j "$(nproc)" --target fuzz_config fuzz_update fuzz_text fuzz_command_line
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for target in config update text command_line; do
  mkdir -p "$work/$target"
  cp tests/fuzz/corpus/$target/* "$work/$target/"
  echo "fuzzing $target for ${seconds}s"
  (cd "$work" && "$OLDPWD/build-fuzz/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 \
      -rss_limit_mb=2048 -print_final_stats=1 "$work/$target" >"$work/$target.log" 2>&1) || {
    tail -n 60 "$work/$target.log"
    echo "fuzz_$target failed" >&2
    exit 1
  }
  grep -E "^stat::number_of_executed_units" "$work/$target.log" || true
done
