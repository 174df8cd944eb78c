#!/usr/bin/env bash
# cmake --install puts the program, stripped, in bin/, what mails a failed
# run in libexec/moralfix/, the manual pages in share/man/, the README and
# the timer's page in share/doc/moralfix/ and systemd's units in
# lib/systemd/system/, and nothing else, each with its mode whatever the
# umask, under any prefix: a prefix with a space in it, and /usr staged
# under DESTDIR as a package build does.
#   install_test.sh CMAKE BUILD_DIR PROGRAM PAGE STRIP UNITS_DIR
source "$(dirname "$0")/common.sh"
cmake=$1
build=$2
program=$3
page=$4
strip=$5
units=$6

expected='drwxr-xr-x ./bin
-rwxr-xr-x ./bin/moralfix
drwxr-xr-x ./lib
drwxr-xr-x ./lib/systemd
drwxr-xr-x ./lib/systemd/system
-rw-r--r-- ./lib/systemd/system/moralfix-failed@.service
-rw-r--r-- ./lib/systemd/system/moralfix@.service
-rw-r--r-- ./lib/systemd/system/moralfix@.timer
drwxr-xr-x ./libexec
drwxr-xr-x ./libexec/moralfix
-rwxr-xr-x ./libexec/moralfix/mail-failure
drwxr-xr-x ./share
drwxr-xr-x ./share/doc
drwxr-xr-x ./share/doc/moralfix
-rw-r--r-- ./share/doc/moralfix/README.md
-rw-r--r-- ./share/doc/moralfix/timer.md
drwxr-xr-x ./share/man
drwxr-xr-x ./share/man/man1
-rw-r--r-- ./share/man/man1/moralfix.1
drwxr-xr-x ./share/man/man5
-rw-r--r-- ./share/man/man5/moralfix-files.5'

# The program built, without its debugging information and symbols.
"$strip" -o "$scratch/stripped" "$program" || fail "$strip could not strip $program"

# check_tree ROOT EXEC_START FAILED_EXEC_START: the files under ROOT, and
# the services' ExecStart= lines as they must name the programs installed
# there.
check_tree() {
  local root=$1
  expect_same "files installed under $root (mode, name)" "$expected" \
    "$(cd "$root" && find . -mindepth 1 -printf '%M %p\n' | LC_ALL=C sort -k2)"
  [[ -x $root/bin/moralfix ]] || fail "$root/bin/moralfix is not executable"
  cmp -s "$scratch/stripped" "$root/bin/moralfix" || fail "$root/bin/moralfix is not the program built, stripped"
  file -b "$root/bin/moralfix" | grep -q ', stripped' || fail "file does not find $root/bin/moralfix stripped"
  cmp -s "$page" "$root/share/man/man1/moralfix.1" || fail "$root/share/man/man1/moralfix.1 is not the manual page"
  cmp -s "${page%/*}/moralfix-files.5" "$root/share/man/man5/moralfix-files.5" ||
    fail "$root/share/man/man5/moralfix-files.5 is not man/moralfix-files.5"
  check_man_pages "$root/share/man"
  cmp -s "$units/moralfix@.timer" "$root/lib/systemd/system/moralfix@.timer" ||
    fail "$root/lib/systemd/system/moralfix@.timer is not packaging/systemd/moralfix@.timer"
  cmp -s "$units/mail-failure" "$root/libexec/moralfix/mail-failure" ||
    fail "$root/libexec/moralfix/mail-failure is not packaging/systemd/mail-failure"
  for doc in README.md doc/timer.md; do
    cmp -s "$units/../../$doc" "$root/share/doc/moralfix/${doc#doc/}" || fail "$root/share/doc/moralfix has no $doc"
  done
  # The services are packaging/systemd's with their programs' paths in
  # them.
  same_service moralfix@.service "s|^ExecStart=/usr/bin/moralfix\$|$2|" "$root"
  same_service moralfix-failed@.service "s|^ExecStart=/usr/libexec/moralfix/mail-failure |$3 |" "$root"
}
# same_service UNIT SED_SCRIPT ROOT: the installed UNIT is packaging/systemd's
# as SED_SCRIPT changes it.
same_service() {
  sed "$2" "$units/$1" >"$scratch/service"
  diff "$scratch/service" "$3/lib/systemd/system/$1" >"$scratch/diff" ||
    fail "$3/lib/systemd/system/$1 differs from packaging/systemd/$1 with $2:
$(cat "$scratch/diff")"
}

# (Under umask 077, which no mode installed may show.)
prefix="$scratch/opt/vantorra tools"
(umask 077 && "$cmake" --install "$build" --prefix "$prefix") >"$scratch/log" || fail "cmake --install: $(cat "$scratch/log")"
# A path with a space is quoted in a unit's command line.
check_tree "$prefix" "ExecStart=\"$prefix/bin/moralfix\"" "ExecStart=\"$prefix/libexec/moralfix/mail-failure\""

(umask 077 && DESTDIR="$scratch/staged" "$cmake" --install "$build" --prefix /usr) >"$scratch/log" ||
  fail "cmake --install with DESTDIR: $(cat "$scratch/log")"
expect_same "staged tree" "./usr" "$(cd "$scratch/staged" && find . -mindepth 1 -maxdepth 1)"
check_tree "$scratch/staged/usr" "ExecStart=/usr/bin/moralfix" "ExecStart=/usr/libexec/moralfix/mail-failure"
