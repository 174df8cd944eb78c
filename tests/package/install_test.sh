#!/usr/bin/env bash
# cmake --install puts the program in bin/ and its manual page in
# share/man/man1/, and nothing else, under any prefix: a prefix with a space
# in it, and /usr staged under DESTDIR as a package build does.
#   install_test.sh CMAKE BUILD_DIR PROGRAM PAGE
source "$(dirname "$0")/common.sh"
cmake=$1
build=$2
program=$3
page=$4

expected='./bin
./bin/moralfix
./share
./share/man
./share/man/man1
./share/man/man1/moralfix.1'

check_tree() {
  local root=$1
  expect_same "files installed under $root" "$expected" "$(cd "$root" && find . -mindepth 1 | LC_ALL=C sort)"
  [[ -x $root/bin/moralfix ]] || fail "$root/bin/moralfix is not executable"
  cmp -s "$program" "$root/bin/moralfix" || fail "$root/bin/moralfix is not the program built"
  cmp -s "$page" "$root/share/man/man1/moralfix.1" || fail "$root/share/man/man1/moralfix.1 is not the manual page"
}

prefix="$scratch/opt/vantorra tools"
"$cmake" --install "$build" --prefix "$prefix" >"$scratch/log" || fail "cmake --install: $(cat "$scratch/log")"
check_tree "$prefix"

DESTDIR="$scratch/staged" "$cmake" --install "$build" --prefix /usr >"$scratch/log" ||
  fail "cmake --install with DESTDIR: $(cat "$scratch/log")"
expect_same "staged tree" "./usr" "$(cd "$scratch/staged" && find . -mindepth 1 -maxdepth 1)"
check_tree "$scratch/staged/usr"
