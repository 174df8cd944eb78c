#!/bin/sh
# A long line of VANTORRA.CFG, and a long run of blanks before UPDATE.VT's
# first number, cost time linear in their size, at about the speed at which
# the system hands out the file's bytes: runs of startup-state on a
# VANTORRA.CFG of one line of N bytes and then "TOWIN 50" (which must count:
# the long line is skipped, not refused), and on an UPDATE.VT of N spaces
# before its first number, against `cat` reading the same file (the floor:
# the file is in the page cache after the first run, so this is the speed
# of the cache; from a cold disk both are the disk's). Then a sparse
# VANTORRA.CFG of 16 GiB, whose holes the system hands out without a disk.
#
#   bench/text_file/run.sh [build directory] [MiB]   (default build, 256)
set -eu

build=${1:-build}
mib=${2:-256}
program=$(realpath "$build/startup-state")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

now_ns() { date +%s%N; }

# A game directory that the start-up gets through.
lay() {
  dir="$work/$1"
  mkdir "$dir"
  printf 'TOWIN 50\r\n' > "$dir/VANTORRA.CFG"
  printf '0\r\nMAP-A.VT\r\n1\r\n' > "$dir/UPDATE.VT"
  head -c 200 /dev/zero > "$dir/MAP-A.VT"
}

# The long line, or the blanks, of the given number of bytes.
lay_long() {
  lay "$1"
  case $2 in
    line) { head -c "$3" /dev/zero | tr '\0' x; printf '\r\nTOWIN 50\r\n'; } > "$dir/VANTORRA.CFG" ;;
    blanks) { head -c "$3" /dev/zero | tr '\0' ' '; printf '7\r\nMAP-A.VT\r\n1\r\n'; } > "$dir/UPDATE.VT" ;;
    sparse) truncate -s "$3" "$dir/VANTORRA.CFG" && printf '\r\nTOWIN 50\r\n' >> "$dir/VANTORRA.CFG" ;;
  esac
}

# Milliseconds of one run in the directory, its output checked.
time_run() (
  cd "$1"
  "$program" > "$work/state"   # fills the page cache
  start=$(now_ns)
  "$program" > "$work/state"
  end=$(now_ns)
  grep -q '^ToWin=50$' "$work/state" || { echo "the setting after the long line was lost" >&2; exit 1; }
  echo $(((end - start) / 1000000))
)

time_cat() {
  start=$(now_ns)
  cat "$1" > /dev/null
  end=$(now_ns)
  echo $(((end - start) / 1000000))
}

rate() { awk -v b="$1" -v ms="$2" 'BEGIN { if (ms < 1) ms = 1; printf "%.0f", b / 1048576 / (ms / 1000) }'; }

printf '%-34s %10s %10s %10s %10s\n' "case" "ms" "MiB/s" "cat ms" "cat MiB/s"
for case in "line:$mib" "line:$((mib * 4))" "blanks:$mib" "blanks:$((mib * 4))" "sparse:16384"; do
  kind=${case%%:*}
  size=$((${case#*:} * 1048576))
  name="$kind-${case#*:}"
  lay_long "$name" "$kind" "$size"
  file=$dir/VANTORRA.CFG
  [ "$kind" = blanks ] && file=$dir/UPDATE.VT
  ms=$(time_run "$dir")
  cms=$(time_cat "$file")
  label="$kind of ${case#*:} MiB"
  printf '%-34s %10s %10s %10s %10s\n' "$label" "$ms" "$(rate "$size" "$ms")" "$cms" "$(rate "$size" "$cms")"
  rm -rf "$dir"
done
