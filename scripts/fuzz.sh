#!/usr/bin/env bash
# Builds the fuzz programs with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs them side by side for a bounded time,
# each from its seed inputs in tests/fuzz/corpus. Any crash, sanitizer
# report or hang fails.
#   FUZZ_SECONDS: how long each program runs (default 30)
#   MORALFIX_FUZZ_BUILD: a clang build configured with -DMORALFIX_FUZZ=ON
#   whose fuzz programs run (default: build-fuzz/, configured here)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh --tests
seconds=${FUZZ_SECONDS:-30}
build=${MORALFIX_FUZZ_BUILD:-}
if [[ -z $build ]]; then
  build=build-fuzz
  CXX=clang++ cmake -S . -B "$build" -DMORALFIX_FUZZ=ON -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" -j "$(nproc)" --target fuzz_config fuzz_update fuzz_text fuzz_command_line
build=$(cd "$build" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Side by side, each in a directory of its own (a crash leaves its input
# there), each one's statistics or its log's end after all have ended.
targets=(config update text command_line)
pids=()
echo "fuzzing ${targets[*]} side by side for ${seconds}s"
for target in "${targets[@]}"; do
  mkdir -p "$work/$target" "$work/$target-run"
  cp tests/fuzz/corpus/$target/* "$work/$target/"
  (cd "$work/$target-run" && "$build/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 "$work/$target" >"$work/$target.log" 2>&1) &
  pids+=($!)
done
failed=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  if wait "${pids[$i]}"; then
    echo "fuzz_$target: $(grep -E "^stat::number_of_executed_units" "$work/$target.log" || true)"
  else
    tail -n 60 "$work/$target.log"
    echo "fuzz_$target failed" >&2
    failed=1
  fi
done
exit $failed
