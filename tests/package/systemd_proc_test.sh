#!/usr/bin/env bash
# The service's view of /proc keeps the hard-link rule as the kernel states
# it. A run that stays root writes in place a game file with other links
# only where the kernel guards hard links (fs.protected_hardlinks, under
# /proc/sys); a /proc without /proc/sys would make it refuse a game whose
# PLANETS.VT has another hard link (a copy made with cp -al, which shares
# the files and so is no backup). The shipped service's /proc
# options (ProtectProc=, ProcSubset=) are made again here in a private mount
# namespace, and a root run in a root-owned game with a hard-linked
# PLANETS.VT ends 0 there; with subset=pid added, as a check that this
# reaches the rule, it ends 5.
#   systemd_proc_test.sh PROGRAM SOURCE_DIR
source "$(dirname "$0")/common.sh"
program=$(realpath "$1")
source_dir=$2
service=$source_dir/packaging/systemd/moralfix@.service

need unshare mount
[[ $(id -u) == 0 ]] || skip "needs root, to mount a /proc of its own"
[[ $(cat /proc/sys/fs/protected_hardlinks 2>/dev/null) == 1 ]] ||
  skip "the kernel here does not guard hard links (fs.protected_hardlinks is not 1)"

# The options of proc(5) that the service's settings stand for.
options=()
while IFS='=' read -r key value; do
  case $key in
    ProtectProc) options+=("hidepid=$value") ;;
    ProcSubset) options+=("subset=$value") ;;
  esac
done < <(grep -E '^(ProtectProc|ProcSubset)=' "$service")
proc_options=$(IFS=,; echo "${options[*]:-defaults}")
echo "the service's /proc: $proc_options"
unshare -mpf sh -c 'mount -t proc -o "$1" proc /proc' sh "$proc_options" 2>"$scratch/unshare.err" ||
  skip "the kernel refuses a /proc of its own here: $(cat "$scratch/unshare.err")"

# run OPTIONS: the status of a root run in a fresh game whose PLANETS.VT
# has a second link, in a /proc mounted with OPTIONS; its standard error in
# $scratch/err.
run() {
  rm -rf "$scratch/game" "$scratch/linked"
  mkdir "$scratch/game" "$scratch/linked"
  cp "$source_dir/examples/"* "$scratch/game/"
  ln "$scratch/game/PLANETS.VT" "$scratch/linked/PLANETS.VT"
  local status=0
  unshare -mpf sh -c 'mount -t proc -o "$1" proc /proc && cd "$2" && exec "$3" >/dev/null' sh "$1" "$scratch/game" \
    "$program" 2>"$scratch/err" || status=$?
  echo "$status"
}

status=$(run "$proc_options")
expect_same "status of a root run under the service's /proc ($proc_options)" 0 "$status"
[[ -s $scratch/err ]] && fail "the run wrote errors: $(cat "$scratch/err")"
morale=$(od -An -v -tu1 -w256 "$scratch/linked/PLANETS.VT" | awk '{ print $6 }' | sort -u)
expect_same "morale of every planet, seen through the other link" 100 "$morale"

status=$(run "$proc_options,subset=pid")
expect_same "status of the same run where /proc hides /proc/sys (subset=pid)" 5 "$status"
grep -q 'other hard links' "$scratch/err" || fail "the run under subset=pid says: $(cat "$scratch/err")"
echo "the hard-link rule holds under the service's /proc"
