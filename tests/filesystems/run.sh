#!/usr/bin/env bash
# The stage of real file systems: games kept as sysops keep them, on ext4,
# XFS and btrfs on loop images, on tmpfs with little room or few inodes, on
# ext4 remounted read-only, on overlayfs over a read-only lower layer (a
# container's root), and through FUSE on exFAT (exfat-fuse), FAT (fusefat),
# NTFS (ntfs-3g, and lowntfs-3g with ignore_case). On each, as root in a
# directory of root's, as the directory's owner (an unprivileged user) and
# as root in the owner's directory, every case of cases.sh is run on a
# fresh game and judged against the same game run by the same user on a
# plain tmpfs: the status, both streams, and every file that `ls` lists,
# read by the name it lists, byte for byte (owners and modes too where the
# disk keeps them). A look must leave every byte, mtime and ctime as it was
# (on overlayfs the upper layer too); a read-only disk ends every case with
# 150 and nothing changed.
#
# Needs root, to mount; without it, or for a file system that this machine
# cannot mount, it skips with one line saying why. Every mount and loop
# device it made is gone when it ends, whatever the outcome. Prints a table
# of file system by case, then each failure's reason; ends 1 if a case
# failed.
#   tests/filesystems/run.sh BUILD_DIRECTORY     (the build's moralfix)
# MORALFIX_FS_JOBS sets how many file systems are tried at once (the
# number of cores, by default); MORALFIX_FS names those to try (all).
set -uo pipefail
cd "$(dirname "$0")/../.."
build=${1:?usage: tests/filesystems/run.sh BUILD_DIRECTORY}
source tests/filesystems/games.sh
source tests/filesystems/mounts.sh
source tests/filesystems/cases.sh

started=$SECONDS
if [[ $(id -u) != 0 ]]; then
  echo "filesystems: skipped: mounting needs root"
  exit 0
fi
[[ -x $build/moralfix ]] || {
  echo "filesystems: no $build/moralfix: build it first" >&2
  exit 1
}
# The directory's owner: a user of no account, as a board's own user is.
# Each disk is tried for root's games run by root, for the owner's run by
# the owner, and for the owner's run by root (which works as the owner).
owner_id=40031
users=(root owner root@owner)
read -ra filesystems <<<"${MORALFIX_FS:-${all_filesystems[*]}}"
max_jobs=${MORALFIX_FS_JOBS:-$(nproc)}

scratch=$(mktemp -d /tmp/moralfix-filesystems.XXXXXX)
cleanup() {
  local status=$? pid left
  for pid in $(jobs -p); do kill "$pid" 2>/dev/null; done
  wait
  unmount_everything "$scratch"
  umount "$scratch" 2>/dev/null || { sleep 1 && umount "$scratch"; } || umount -l "$scratch"
  rmdir "$scratch"
  left=$(findmnt -rn -o TARGET | grep -F "$scratch"; losetup -nl -O NAME,BACK-FILE | grep -F "$scratch")
  if [[ -n $left ]]; then
    echo "filesystems: left mounted or attached: $left" >&2
    exit 1
  fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP
mount -t tmpfs -o size=1g,mode=755 tmpfs "$scratch" || exit 1
mkdir "$scratch/results" "$scratch/fs"
moralfix=$scratch/moralfix
cp "$build/moralfix" "$moralfix"
fixtures=$scratch/fixtures
make_fixtures "$fixtures" || exit 1
for user in "${users[@]}"; do
  make_reference "$fixtures" "$scratch/ref/$user" "$user" || exit 1
done

# test_fs FS USER: every case on a fresh FS for USER; a line for each in
# the results, or one saying why it was skipped.
test_fs() {
  local fs=$1 user=$2 base=$scratch/fs/$fs-$user results=$scratch/results/$fs-$user case status laid=yes
  why=
  mkdir -p "$base/out"
  if mount_fs "$fs" "$user" "$base"; then
    for case in "${all_cases[@]}"; do
      lay_case "$fixtures" "$lay_root/$case" "$case" "$user" 2>>"$base/lay" || laid=no
    done
    if ready_fs "$fs" "$base"; then
      for case in "${all_cases[@]}"; do
        why="the games could not be laid out: $(head -n 1 "$base/lay")" status=1
        if [[ $laid == yes ]]; then
          why=
          run_case "$case" "$user" "$run_root/$case" "$scratch/ref/$user/$case" "$base/out/$case"
          status=$?
        fi
        case $status in
          0) echo "$case pass" ;;
          2) echo "$case n/a" ;;
          *) echo "$case FAIL $why" ;;
        esac
      done >"$results"
    fi
  fi
  [[ -e $results ]] || echo "$why" >"$results.skipped"
  unmount_everything "$base"
}

for fs in "${filesystems[@]}"; do
  for user in "${users[@]}"; do
    while (($(jobs -rp | wc -l) >= max_jobs)); do wait -n; done
    test_fs "$fs" "$user" &
  done
done
wait

# The table: a column per case, the verdicts of root, the owner and root
# in the owner's directory in each cell (ok, FAIL, - where the case means
# nothing there); then the reasons.
failed=0 passed=0 skipped=0
echo "each cell: root in root's directory/the owner/root in the owner's directory"
printf '%-17s' "file system"
printf ' %-14s' "${all_cases[@]}"
echo
for fs in "${filesystems[@]}"; do
  printf '%-17s' "$fs"
  reasons=$(cat "$scratch/results/$fs-"*.skipped 2>/dev/null | sort -u)
  if (($(ls "$scratch/results/$fs-"*.skipped 2>/dev/null | wc -l) == ${#users[@]})) && [[ $reasons != *$'\n'* ]]; then
    echo " skipped: $reasons"
    skipped=$((skipped + ${#users[@]} * ${#all_cases[@]}))
    continue
  fi
  for case in "${all_cases[@]}"; do
    cell=
    for user in "${users[@]}"; do
      verdict=skip
      [[ -e $scratch/results/$fs-$user ]] && verdict=$(awk -v c="$case" '$1 == c { print $2 }' "$scratch/results/$fs-$user")
      case $verdict in
        pass) verdict=ok passed=$((passed + 1)) ;;
        n/a) verdict=- ;;
        FAIL) failed=$((failed + 1)) ;;
        skip) skipped=$((skipped + 1)) ;;
      esac
      cell+=${cell:+/}$verdict
    done
    printf ' %-14s' "$cell"
  done
  echo
  for user in "${users[@]}"; do
    [[ -e $scratch/results/$fs-$user.skipped ]] && echo "  $user: skipped: $(<"$scratch/results/$fs-$user.skipped")"
  done
done
for fs in "${filesystems[@]}"; do
  for user in "${users[@]}"; do
    [[ -e $scratch/results/$fs-$user ]] && while read -r case verdict reason; do
      [[ $verdict == FAIL ]] && echo "FAIL $fs, $user, $case: $reason"
    done <"$scratch/results/$fs-$user"
  done
done
echo "filesystems: $((SECONDS - started)) s"
echo "filesystems: $passed passed, $failed failed, $skipped skipped"
((failed == 0))
