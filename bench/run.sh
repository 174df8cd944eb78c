#!/usr/bin/env bash
# The cost of a full moralfix run against the floor of its job: a C program
# (bench/floor.c), linked statically as moralfix is, that makes exactly the
# system calls of a full run on a game that needs no conversion, and
# nothing else.
#
#   bench/run.sh [RUNS]     (default 300 runs of each command)
#
# Four comparisons, each with the game's files spelled in upper case and in
# lower case: as the game's owner (an unprivileged user who owns the game
# directory; a benchmark started as root takes such a user for the whole
# loop of runs, so that the switch is not timed) against the floor, and as
# root against the floor with the read-only attribute checked after each
# open for writing (floor -a), as a run that may write any file must. Each
# line gives the median wall-time ratio of alternating runs
# (bench/pair_timer.c), the instructions of one run of each (valgrind's
# callgrind, which does not depend on the machine's load), the system calls
# of one run of each (strace -c) and the peak memory of both; then the scale
# checks. Every figure is a ratio moralfix / floor, or big / small. The
# calls above the floor's are named in bench/README.md (among them one
# rt_sigprocmask, which unblocks the breaks a starter blocked).
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-300}
scripts/deps.sh valgrind strace
cmake -S . -B build-bench -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench -j "$(nproc)" --target moralfix >/dev/null
work=$(mktemp -d)
chmod 755 "$work"
trap 'rm -rf "$work"' EXIT
cc -O2 -static -o "$work/floor" bench/floor.c
cc -O2 -o "$work/pair_timer" bench/pair_timer.c
cp build-bench/moralfix "$work/moralfix"
# What the measuring tools write, where the game's owner may write it too.
mkdir -m 1777 "$work/out"
moralfix=$work/moralfix

# The game's owner: nobody's ids, when the benchmark runs as root.
owner=()
if [[ $(id -u) -eq 0 ]]; then
  owner=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi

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

# instructions DIR COMMAND... and calls DIR COMMAND...: the instructions
# and the system calls of one run, as the user that `runner` names.
instructions() {
  local dir=$1
  shift
  (cd "$dir" && "${runner[@]}" valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" >/dev/null \
    2>"$work/out/valgrind.txt") || true
  sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/out/valgrind.txt"
}
calls() {
  local dir=$1
  shift
  (cd "$dir" && "${runner[@]}" strace -f -c -o "$work/out/strace.txt" "$@" >/dev/null 2>&1) || true
  awk '$NF == "total" { print $4 }' "$work/out/strace.txt"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

compare() {  # compare WHO CASE FLOOR_FLAGS RUNNER...
  local who=$1 case=$2 flags=$3
  shift 3
  runner=("$@")
  local dir=$work/$who-$case
  game "$dir" "$case"
  [[ $who == owner && ${#owner[@]} -gt 0 ]] && chown -R 65534:65534 "$dir"
  eval "$("${runner[@]}" "$work/pair_timer" "$runs" "$dir" "$moralfix" "$dir" "$work/floor $flags")"
  local ia ib ca cb
  ia=$(instructions "$dir" "$moralfix")
  ib=$(instructions "$dir" "$work/floor" $flags)
  ca=$(calls "$dir" "$moralfix")
  cb=$(calls "$dir" "$work/floor" $flags)
  echo "$who, $case-case names: wall $wall_ratio x the floor's (medians $wall_a_ms ms and $wall_b_ms ms)," \
    "instructions $(ratio "$ia" "$ib") x ($ia and $ib), system calls $ca against $cb (+$((ca - cb)))," \
    "peak memory $peak_ratio x ($peak_a_kib KiB and $peak_b_kib KiB)"
}

for case in upper lower; do
  flags=; [[ $case == lower ]] && flags=-l
  compare owner "$case" "$flags" "${owner[@]}"
done
if [[ $(id -u) -eq 0 ]]; then
  for case in upper lower; do
    flags=-a; [[ $case == lower ]] && flags="-a -l"
    compare root "$case" "$flags" env
  done
else
  echo "root: not measured (the benchmark runs as $(id -un))"
fi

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
