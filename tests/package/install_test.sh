#!/usr/bin/env bash
# cmake --install puts the program, stripped, in bin/, its manual page in
# share/man/man1/ and systemd's units in lib/systemd/system/, and nothing
# else, under any prefix: a prefix with a space in it, and /usr staged under
# DESTDIR as a package build does.
#   install_test.sh CMAKE BUILD_DIR PROGRAM PAGE STRIP UNITS_DIR
source "$(dirname "$0")/common.sh"
cmake=$1
build=$2
program=$3
page=$4
strip=$5
units=$6

expected='./bin
./bin/moralfix
./lib
./lib/systemd
./lib/systemd/system
./lib/systemd/system/moralfix@.service
./lib/systemd/system/moralfix@.timer
./share
./share/man
./share/man/man1
./share/man/man1/moralfix.1
./share/man/man5
./share/man/man5/moralfix-files.5'

# The program built, without its debugging information and symbols.
"$strip" -o "$scratch/stripped" "$program" || fail "$strip could not strip $program"

# check_tree ROOT EXEC_START: the files under ROOT, and the service's
# ExecStart= line as it must name the program installed there.
check_tree() {
  local root=$1
  expect_same "files installed under $root" "$expected" "$(cd "$root" && find . -mindepth 1 | LC_ALL=C sort)"
  [[ -x $root/bin/moralfix ]] || fail "$root/bin/moralfix is not executable"
  cmp -s "$scratch/stripped" "$root/bin/moralfix" || fail "$root/bin/moralfix is not the program built, stripped"
  file -b "$root/bin/moralfix" | grep -q ', stripped' || fail "file does not find $root/bin/moralfix stripped"
  cmp -s "$page" "$root/share/man/man1/moralfix.1" || fail "$root/share/man/man1/moralfix.1 is not the manual page"
  cmp -s "${page%/*}/moralfix-files.5" "$root/share/man/man5/moralfix-files.5" ||
    fail "$root/share/man/man5/moralfix-files.5 is not man/moralfix-files.5"
  check_man_pages "$root/share/man"
  cmp -s "$units/moralfix@.timer" "$root/lib/systemd/system/moralfix@.timer" ||
    fail "$root/lib/systemd/system/moralfix@.timer is not packaging/systemd/moralfix@.timer"
  # The service is packaging/systemd's with the program's path in it.
  sed "s|^ExecStart=/usr/bin/moralfix\$|$2|" "$units/moralfix@.service" >"$scratch/service"
  diff "$scratch/service" "$root/lib/systemd/system/moralfix@.service" >"$scratch/diff" ||
    fail "$root/lib/systemd/system/moralfix@.service differs from packaging/systemd/moralfix@.service with $2:
$(cat "$scratch/diff")"
}

prefix="$scratch/opt/vantorra tools"
"$cmake" --install "$build" --prefix "$prefix" >"$scratch/log" || fail "cmake --install: $(cat "$scratch/log")"
# A path with a space is quoted in a unit's command line.
check_tree "$prefix" "ExecStart=\"$prefix/bin/moralfix\""

DESTDIR="$scratch/staged" "$cmake" --install "$build" --prefix /usr >"$scratch/log" ||
  fail "cmake --install with DESTDIR: $(cat "$scratch/log")"
expect_same "staged tree" "./usr" "$(cd "$scratch/staged" && find . -mindepth 1 -maxdepth 1)"
check_tree "$scratch/staged/usr" "ExecStart=/usr/bin/moralfix"
