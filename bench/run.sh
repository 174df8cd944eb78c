#!/usr/bin/env bash
# The cost of a full moralfix run against the floor of its job: a C program
# (bench/floor.c) that makes exactly the system calls of a full run on a game
# that needs no conversion, and nothing else.
#
#   bench/run.sh [RUNS]     (default 300 runs of each command)
#
# Prints, for game files spelled in upper case and in lower case: the median
# wall time of each (runs alternating, bench/pair_timer.c), the instructions
# of one run of each (valgrind's callgrind, which does not depend on the
# machine's load) and their peak memory; then the scale checks. Every figure
# is a ratio moralfix / floor, or big / small.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-300}
scripts/deps.sh
command -v valgrind >/dev/null || { echo "bench/run.sh needs valgrind (apt-get install valgrind)" >&2; exit 1; }
cmake -S . -B build-bench -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench -j "$(nproc)" --target moralfix >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cc -O2 -o "$work/floor" bench/floor.c
cc -O2 -o "$work/pair_timer" bench/pair_timer.c
moralfix=$PWD/build-bench/moralfix

# A game directory as examples/ holds it, with ALLIES.DAT made: nothing to
# convert or create.
game() {
  local dir=$1 case=$2
  mkdir -p "$dir"
  cp examples/* "$dir"
  head -c 1400 /dev/zero >"$dir/ALLIES.DAT"
  if [[ $case == lower ]]; then
    for f in "$dir"/*; do mv "$f" "$dir/$(basename "$f" | tr 'A-Z' 'a-z')"; done
  fi
}

instructions() {
  (cd "$1" && valgrind --tool=callgrind --callgrind-out-file=/dev/null "${@:2}" 2>&1 >/dev/null) |
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

for case in upper lower; do
  dir=$work/$case
  game "$dir" "$case"
  flag=; [[ $case == lower ]] && flag=-l
  eval "$("$work/pair_timer" "$runs" "$dir" "$moralfix" "$dir" "$work/floor $flag")"
  ia=$(instructions "$dir" "$moralfix")
  ib=$(instructions "$dir" "$work/floor" $flag)
  echo "$case-case names: wall $wall_ratio x the floor's (medians $wall_a_ms ms and $wall_b_ms ms)," \
    "instructions $(ratio "$ia" "$ib") x ($ia and $ib), peak memory $peak_ratio x ($peak_a_kib KiB and $peak_b_kib KiB)"
done

# The floor with the read-only attribute checked after each open of
# PLANETS.VT, as moralfix must when it runs as root.
dir=$work/upper
eval "$("$work/pair_timer" "$runs" "$dir" "$moralfix" "$dir" "$work/floor -a")"
echo "against the floor with the attribute checks: wall $wall_ratio x (medians $wall_a_ms ms and $wall_b_ms ms)"

# Scale: what the job does not need to read must not cost. Each line times a
# big case (A) against a small one (B) with the same command.
scale() {
  local label=$1 n=$2 big=$3 small=$4
  shift 4
  eval "$("$work/pair_timer" "$n" "$big" "$moralfix $*" "$small" "$moralfix $*")"
  echo "$label: wall $wall_ratio x, peak memory $peak_ratio x (medians $wall_a_ms ms and $wall_b_ms ms)"
}

game "$work/log-big" upper && truncate -s 4G "$work/log-big/DEBUG.LOG"
game "$work/log-empty" upper && : >"$work/log-empty/DEBUG.LOG"
scale "DEBUG.LOG of 4 GiB (sparse) against an empty one, with /DEBUG" "$runs" "$work/log-big" "$work/log-empty" /DEBUG

game "$work/planets-big" upper && truncate -s 1G "$work/planets-big/PLANETS.VT"
game "$work/planets-small" upper
scale "PLANETS.VT of 1 GiB against one of 25,600 bytes" "$runs" "$work/planets-big" "$work/planets-small"

game "$work/many" upper && (cd "$work/many" && seq -f "OTHER%05g.DAT" 1 10000 | xargs touch)
game "$work/few" upper && (cd "$work/few" && seq -f "OTHER%05g.DAT" 1 10 | xargs touch)
scale "10,000 other files in the game directory against 10" "$runs" "$work/many" "$work/few"

# A million configuration lines against a hundred thousand: linear time
# (the wall ratio near 10) and the same memory.
cfg_lines() { awk -v n="$2" 'BEGIN { for (i = 0; i < n; ++i) printf "COMPNAME Computer %d\r\n", i }' >"$1/VANTORRA.CFG"; }
game "$work/cfg-million" upper && cfg_lines "$work/cfg-million" 1000000
game "$work/cfg-100k" upper && cfg_lines "$work/cfg-100k" 100000
scale "VANTORRA.CFG of 1,000,000 lines against 100,000 (10 x the lines)" 5 "$work/cfg-million" "$work/cfg-100k"
