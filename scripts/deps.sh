#!/usr/bin/env bash
# Installs the Debian packages that building (and, with --tests, testing)
# needs, when they are missing, and any further packages named after the
# options. Run as root, or with sudo available.
#   deps.sh [--tests] [PACKAGE...]
set -euo pipefail

packages=(cmake make g++)
if [[ "${1:-}" == "--tests" ]]; then
  shift
  # GoogleTest; clang with its sanitizer libraries; clang-format for the
  # formatting check; the package tests' manual page checkers, what CPack
  # needs for the Debian package (dpkg-shlibdeps finds its dependencies, file
  # its programs), lintian to check that package, rpm to build, install and
  # remove the RPM and rpmlint to check it, systemd for systemd-analyze,
  # which checks the packages' units (it needs no running systemd), zip to
  # write the ZIP of a Windows build in a fixed order and unzip to check it.
  # The file systems of the stage of real disks (tests/filesystems/): the
  # makers of ext4, XFS, btrfs, exFAT, FAT and NTFS images, and the FUSE
  # drivers that mount the last three (exfat-fuse, fusefat; ntfs-3g with
  # lowntfs-3g) with fuse3.
  packages+=(libgtest-dev clang libclang-rt-14-dev clang-format mandoc man-db dpkg-dev file lintian rpm rpmlint systemd
    unzip zip e2fsprogs xfsprogs btrfs-progs exfatprogs exfat-fuse dosfstools fusefat ntfs-3g fuse3)
fi
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
((${#missing[@]} == 0)) && exit 0

if [[ $(id -u) -eq 0 ]]; then
  apt=(apt-get)
elif command -v sudo >/dev/null; then
  apt=(sudo apt-get)
else
  echo "moralfix needs these Debian packages: ${missing[*]}" >&2
  echo "install them as root: apt-get install ${missing[*]}" >&2
  exit 1
fi
echo "installing ${missing[*]}" >&2
"${apt[@]}" update -qq
DEBIAN_FRONTEND=noninteractive "${apt[@]}" install -y -qq "${missing[@]}" >/dev/null
