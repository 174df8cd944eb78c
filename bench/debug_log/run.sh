#!/bin/sh
# Appending to DEBUG.LOG costs the same whatever the log's size: runs of
# startup-state with /DEBUG /R /L2400 (four appends each: the empty line, the
# start line, the RIP line and the baud line) in a game directory whose
# DEBUG.LOG is empty or a sparse file of 4 GiB, with and without an end mark
# (byte 26) near its end. Runs without /DEBUG show what the start-up costs
# without the log. With strace at hand, one more run counts the bytes read
# from DEBUG.LOG: 128 per append, at most.
#
#   bench/debug_log/run.sh [build directory] [runs]
set -eu

build=${1:-build}
runs=${2:-500}
program=$(realpath "$build/startup-state")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A game directory that the start-up gets through, with the log given.
lay() {
  dir="$work/$1"
  mkdir "$dir"
  : > "$dir/VANTORRA.CFG"
  printf '0\r\nMAP-A.VT\r\n1\r\n' > "$dir/UPDATE.VT"
  head -c 200 /dev/zero > "$dir/MAP-A.VT"
  case $2 in
    none) ;;
    empty) : > "$dir/DEBUG.LOG" ;;
    *) truncate -s "$2" "$dir/DEBUG.LOG" ;;
  esac
}

now_ns() { date +%s%N; }

# Runs the program in a directory the given number of times; prints the
# average time of one run in microseconds.
time_runs() (
  cd "$1"
  shift
  start=$(now_ns)
  i=0
  while [ "$i" -lt "$runs" ]; do
    "$program" "$@" > /dev/null
    i=$((i + 1))
  done
  end=$(now_ns)
  echo $(((end - start) / runs / 1000))
)

# The bytes that one run reads from DEBUG.LOG, counted by strace.
bytes_read() (
  cd "$1"
  shift
  strace -y -e trace=read,pread64,readv,preadv -o "$work/trace" "$program" "$@" > /dev/null
  grep 'DEBUG.LOG>' "$work/trace" | awk '{ n += $NF } END { print n + 0 }'
)

size_of() { if [ -e "$1" ]; then stat -c %s "$1"; else echo "-"; fi; }

lay nolog none
lay empty empty
lay big 4G
lay bigger 4G
# 4 GiB and 100 bytes with an end mark among its last 128: the append cuts it.
printf 'ab\032cd' | dd of="$work/bigger/DEBUG.LOG" bs=1 seek=4294967296 conv=notrunc status=none

have_strace=$(command -v strace || true)
printf '%-32s %12s %12s %12s %12s\n' "DEBUG.LOG before" "size before" "size after" "us per run" "bytes read"
for case in "nolog:without /DEBUG, no log" "empty:empty" "big:sparse 4 GiB" "bigger:sparse 4 GiB, end mark"; do
  name=${case%%:*}
  label=${case#*:}
  before=$(size_of "$work/$name/DEBUG.LOG")
  if [ "$name" = nolog ]; then
    us=$(time_runs "$work/$name" /R /L2400)
  else
    us=$(time_runs "$work/$name" /DEBUG /R /L2400)
  fi
  after=$(size_of "$work/$name/DEBUG.LOG")
  read=-
  if [ -n "$have_strace" ] && [ "$name" != nolog ]; then read=$(bytes_read "$work/$name" /DEBUG /R /L2400); fi
  printf '%-32s %12s %12s %12s %12s\n' "$label" "$before" "$after" "$us" "$read"
done
