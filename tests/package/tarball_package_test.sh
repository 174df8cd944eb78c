#!/usr/bin/env bash
# Builds the tarball, checks its files (one top folder; the program, what
# mails a failed run, the manual pages, systemd's units for /usr/local, the
# README, the timer's page, COPYRIGHT and INSTALL; nothing of Debian's) and SHA256SUMS beside it, unpacks it and runs
# its program on a copy of examples/. (systemd_units_test.sh has systemd check
# its units where INSTALL puts them.)
#   tarball_package_test.sh CPACK BUILD_DIR SOURCE_DIR VERSION PROGRAM STRIP ARCH [RUNNER...]
# ARCH is the tarball's architecture; a cross build names the emulator that
# runs its programs here.
source "$(dirname "$0")/common.sh"
cpack=$1
build=$2
source_dir=$3
version=$4
program=$5
strip=$6
arch=$7
runner=("${@:8}")

need tar gzip sha256sum file od
name=moralfix-$version-linux-$arch
# Built twice, as a sysop may: SHA256SUMS holds the second one's line alone.
cpack_package TGZ "$cpack" "$build" "$name.tar.gz"
cpack_package TGZ "$cpack" "$build" "$name.tar.gz"
check_sums

echo "== tar -tvzf $name.tar.gz"
tar -tvzf "$package"
expect_same "files of the tarball (mode, owner, name)" "drwxr-xr-x root/root $name/
-rw-r--r-- root/root $name/COPYRIGHT
-rw-r--r-- root/root $name/INSTALL
-rw-r--r-- root/root $name/README.md
drwxr-xr-x root/root $name/bin/
-rwxr-xr-x root/root $name/bin/moralfix
drwxr-xr-x root/root $name/lib/
drwxr-xr-x root/root $name/lib/systemd/
drwxr-xr-x root/root $name/lib/systemd/system/
-rw-r--r-- root/root $name/lib/systemd/system/moralfix-failed@.service
-rw-r--r-- root/root $name/lib/systemd/system/moralfix@.service
-rw-r--r-- root/root $name/lib/systemd/system/moralfix@.timer
drwxr-xr-x root/root $name/libexec/
drwxr-xr-x root/root $name/libexec/moralfix/
-rwxr-xr-x root/root $name/libexec/moralfix/mail-failure
drwxr-xr-x root/root $name/share/
drwxr-xr-x root/root $name/share/doc/
drwxr-xr-x root/root $name/share/doc/moralfix/
-rw-r--r-- root/root $name/share/doc/moralfix/README.md
-rw-r--r-- root/root $name/share/doc/moralfix/timer.md
drwxr-xr-x root/root $name/share/man/
drwxr-xr-x root/root $name/share/man/man1/
-rw-r--r-- root/root $name/share/man/man1/moralfix.1
drwxr-xr-x root/root $name/share/man/man5/
-rw-r--r-- root/root $name/share/man/man5/moralfix-files.5" \
  "$(tar -tvzf "$package" | awk '{ print $1, $2, $6 }' | LC_ALL=C sort -k3)"

mkdir "$scratch/unpacked"
tar -xzf "$package" -C "$scratch/unpacked"
top=$scratch/unpacked/$name

stripped_program "$strip" "$program"
cmp -s "$scratch/stripped" "$top/bin/moralfix" || fail "bin/moralfix is not the program built, stripped"
file -b "$top/bin/moralfix" | grep -q ', stripped' || fail "file does not find bin/moralfix stripped"
same_file() { # same_file PACKED SOURCE
  cmp -s "$top/$1" "$source_dir/$2" || fail "the tarball's $1 is not $2"
}
same_file share/man/man1/moralfix.1 man/moralfix.1
same_file share/man/man5/moralfix-files.5 man/moralfix-files.5
check_man_pages "$top/share/man"
same_file README.md README.md
same_file share/doc/moralfix/README.md README.md
same_file share/doc/moralfix/timer.md doc/timer.md
same_file libexec/moralfix/mail-failure packaging/systemd/mail-failure
same_file COPYRIGHT packaging/COPYRIGHT
same_file lib/systemd/system/moralfix@.timer packaging/systemd/moralfix@.timer
# The services name their programs where INSTALL puts them, never a build
# path.
for unit in moralfix@.service moralfix-failed@.service; do
  sed 's|^ExecStart=/usr/|ExecStart=/usr/local/|' "$source_dir/packaging/systemd/$unit" >"$scratch/service"
  diff "$scratch/service" "$top/lib/systemd/system/$unit" >"$scratch/diff" ||
    fail "the tarball's $unit is not packaging/systemd's with ExecStart= in /usr/local:
$(cat "$scratch/diff")"
done
# INSTALL names this tarball, and every placeholder in it is filled in.
grep -qF "tar -xzf $name.tar.gz" "$top/INSTALL" || fail "INSTALL does not name $name.tar.gz"
grep -n -E '@[A-Z_]+@' "$top/INSTALL" >"$scratch/placeholders" && fail "INSTALL keeps a placeholder: $(cat "$scratch/placeholders")"

check_example_run "$top/bin/moralfix" "$program" "${runner[@]}"
