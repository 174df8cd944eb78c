#!/usr/bin/env bash
# What a look (moralfix --check) costs against the run it looks at, on the
# example game: the bytes each reads (the sum of what its read and pread64
# calls returned, by strace), on the game as it comes and on the game a run
# has fixed, and the wall time of each on the fixed game (hyperfine). A look
# keeps every change in memory and reads back only what the run reads, so
# it reads no more than 1.5 times the run's bytes, and on a game that needs
# no change it takes no longer than the run, which writes and syncs.
#
#   bench/look.sh [RUNS]     (default 200 runs of each command)
#
# Ends with 1 when a goal is missed.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-200}
scripts/deps.sh strace hyperfine
cmake -S . -B build-bench -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench -j4 --target moralfix >/dev/null
moralfix=$PWD/build-bench/moralfix
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The bytes a command reads in a fresh copy of the example game, after the
# runs given first (to fix it).
bytes_read() {
  local game=$work/game-$RANDOM
  cp -r examples "$game"
  local before
  for before in "${@:2}"; do (cd "$game" && "$moralfix" $before >/dev/null 2>&1) || true; done
  (cd "$game" && strace -qq -f -e trace=read,pread64 -o "$work/trace" "$moralfix" $1 >/dev/null 2>&1) || true
  grep -oE '= [0-9]+$' "$work/trace" | awk '{ sum += $2 } END { print sum + 0 }'
}

failed=0
for game in "as it comes" "fixed by a run"; do
  if [[ $game == "as it comes" ]]; then
    look=$(bytes_read --check) run=$(bytes_read "")
  else
    look=$(bytes_read --check "") run=$(bytes_read "" "")
  fi
  ratio=$(awk -v l="$look" -v r="$run" 'BEGIN { printf "%.2f", l / r }')
  echo "bytes read, the example game $game: look $look, run $run, look / run $ratio (goal: at most 1.50)"
  awk -v x="$ratio" 'BEGIN { exit !(x > 1.5) }' && failed=1
done

# Wall time on the fixed game, each started with -C so that no shell is
# timed.
cp -r examples "$work/fixed"
(cd "$work/fixed" && "$moralfix" >/dev/null)
hyperfine -N --warmup 20 --runs "$runs" --export-json "$work/times.json" \
  --command-name look "$moralfix -C $work/fixed --check" \
  --command-name run "$moralfix -C $work/fixed" >/dev/null
read -r look_ms run_ms < <(python3 -c '
import json, sys
r = {x["command"]: x for x in json.load(open(sys.argv[1]))["results"]}
print("%.3f %.3f" % (r["look"]["median"] * 1000, r["run"]["median"] * 1000))' "$work/times.json")
echo "wall time, the fixed game (median of $runs): look $look_ms ms, run $run_ms ms (goal: look within the run's)"
awk -v l="$look_ms" -v r="$run_ms" 'BEGIN { exit !(l > r) }' && failed=1
exit $failed
