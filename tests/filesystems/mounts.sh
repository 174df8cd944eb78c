# The file systems of the stage, sourced by run.sh: how each is made,
# mounted for one user's games, made ready and unmounted. Every image,
# loop device and mount point lies under one base directory of the
# scratch tmpfs, so that what is left of them can always be found there.
#
# mount_fs FS USER BASE mounts FS for USER's games and sets
#   lay_root     where the games are laid out,
#   keeps_modes  yes where the disk keeps owners and permission bits,
#   folds        yes where the directory lists every name in lower case,
#   fill         what the full case runs out of: data, inodes or none,
#   expect       run, or readonly where every case must end 150;
# or it ends non-zero with the reason in `why`. ready_fs makes it ready
# for the runs and sets run_root (and upper, the overlay's upper layer);
# unmount_everything BASE unmounts it and detaches its loop device.

# The file systems, in the order of the table.
all_filesystems=(ext4 xfs btrfs tmpfs tmpfs-inodes ext4-ro overlay exfat fat ntfs ntfs-ignore-case)

# need_tools TOOL...: each is installed, else why says which is not.
need_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || {
      why="$tool is not installed (scripts/deps.sh --tests installs it)"
      return 1
    }
  done
}

# attempt COMMAND...: runs it, its first line of complaint in why when it
# fails.
attempt() {
  local said
  said=$("$@" 2>&1 >/dev/null) && return
  why="$* failed: ${said%%$'\n'*}"
  return 1
}

# loop_image BASE SIZE MKFS...: a sparse image BASE/img of SIZE made with
# MKFS (the image's path added), attached to a loop device, in `device`.
loop_image() {
  local base=$1 size=$2
  shift 2
  need_tools "$1" losetup && truncate -s "$size" "$base/img" && attempt "$@" "$base/img" || return
  device=$(losetup -f --show "$base/img" 2>&1) || {
    why="losetup failed: $device"
    return 1
  }
}

# The FUSE mounts' options: the owner's games lie on a disk mounted for
# that user, as a sysop mounts a board's disk; root's own on one mounted by
# default, whose files are root's.
fuse_options() {
  local user=$1
  shift
  local options=allow_other
  [[ $user != root ]] && options+=",uid=$owner_id,gid=$owner_id,umask=002"
  local extra
  for extra in "$@"; do options+=",$extra"; done
  echo "$options"
}

mount_fs() {
  local fs=$1 user=$2 base=$3
  keeps_modes=yes folds=no fill=data expect=run upper= device=
  mkdir -p "$base/m"
  lay_root=$base/m
  case $fs in
    ext4 | ext4-ro)
      if [[ $fs == ext4-ro ]]; then expect=readonly fill=none; fi
      loop_image "$base" 64M mkfs.ext4 -q -F -m 0 && attempt mount -t ext4 "$device" "$base/m"
      ;;
    xfs) loop_image "$base" 300M mkfs.xfs -q -f && attempt mount -t xfs "$device" "$base/m" ;;
    btrfs) loop_image "$base" 128M mkfs.btrfs -q -f && attempt mount -t btrfs "$device" "$base/m" ;;
    tmpfs) attempt mount -t tmpfs -o size=4m,mode=755 tmpfs "$base/m" ;;
    tmpfs-inodes)
      fill=inodes
      attempt mount -t tmpfs -o size=64m,nr_inodes=200,mode=755 tmpfs "$base/m"
      ;;
    overlay)
      # A container's root: the games in a lower layer mounted read-only,
      # the changes in an upper layer of tmpfs.
      mkdir -p "$base/lower" "$base/up" && attempt mount -t tmpfs -o mode=755 tmpfs "$base/lower" &&
        attempt mount -t tmpfs -o size=4m,mode=755 tmpfs "$base/up" || return
      lay_root=$base/lower
      ;;
    exfat)
      # exfat-fuse mounts a block device when started by root.
      keeps_modes=no
      need_tools mount.exfat-fuse && [[ -c /dev/fuse ]] || { why=${why:-"/dev/fuse is missing"}; return 1; }
      loop_image "$base" 16M mkfs.exfat && attempt mount.exfat-fuse -o "$(fuse_options "$user")" "$device" "$base/m"
      ;;
    fat)
      keeps_modes=no
      need_tools fusefat mkfs.fat && [[ -c /dev/fuse ]] || { why=${why:-"/dev/fuse is missing"}; return 1; }
      truncate -s 16M "$base/img" && attempt mkfs.fat "$base/img" &&
        attempt fusefat -o "$(fuse_options "$user" rw+)" "$base/img" "$base/m"
      ;;
    ntfs | ntfs-ignore-case)
      keeps_modes=no
      local driver=ntfs-3g extra=()
      [[ $fs == ntfs-ignore-case ]] && driver=lowntfs-3g extra=(ignore_case) folds=yes
      need_tools "$driver" mkntfs && [[ -c /dev/fuse ]] || { why=${why:-"/dev/fuse is missing"}; return 1; }
      truncate -s 16M "$base/img" && attempt mkntfs -q -F -f "$base/img" &&
        attempt "$driver" -o "$(fuse_options "$user" "${extra[@]}")" "$base/img" "$base/m"
      ;;
    *)
      why="no such file system in the stage"
      return 1
      ;;
  esac
}

ready_fs() {
  local fs=$1 base=$2
  run_root=$base/m
  case $fs in
    ext4-ro) attempt mount -o remount,ro "$base/m" ;;
    overlay)
      attempt mount -o remount,ro "$base/lower" && mkdir "$base/up/upper" "$base/up/work" &&
        attempt mount -t overlay overlay \
          -o "lowerdir=$base/lower,upperdir=$base/up/upper,workdir=$base/up/work" "$base/m" || return
      upper=$base/up/upper
      ;;
  esac
}

# unmount_everything BASE: unmounts whatever is mounted under BASE, the
# last mounted first, and detaches the loop devices of its images. Used by a
# run of the stage for its own file systems, and at its end for any left.
unmount_everything() {
  local base=$1 target tries
  while read -r target; do
    for tries in 1 2 3 4 5 6 7 8 9 10; do
      umount "$target" 2>/dev/null && break
      sleep 0.1
    done
    findmnt -rn --mountpoint "$target" >/dev/null && umount -l "$target"
  done < <(findmnt -rn -o TARGET | awk -v base="$base/" 'index($0, base) == 1' | tac)
  losetup -nl -O NAME,BACK-FILE | awk -v base="$base/" 'index($2, base) == 1 { print $1 }' | while read -r target; do
    losetup -d "$target"
  done
}
