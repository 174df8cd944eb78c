# Shared by the package tests: a scratch directory that goes at exit, a skip
# that says why (CTest counts status 77 as skipped) and a failure that shows
# what was expected.
set -euo pipefail

scratch=$(mktemp -d)
trap '[[ -n ${MORALFIX_KEEP_SCRATCH:-} ]] || rm -rf "$scratch"' EXIT

skip() {
  echo "skipped: $*"
  exit 77
}

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

# Skips the test unless every tool named is on the PATH.
need() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/deps.sh --tests installs it)"
  done
}

# expect_same WHAT EXPECTED ACTUAL
expect_same() {
  [[ "$2" == "$3" ]] || fail "$1: expected
$2
but got
$3"
}

# cpack_package GENERATOR CPACK BUILD_DIR NAME: the build's package of that
# generator (DEB, TGZ, RPM), made in $scratch/out under NAME; its path in
# $package. It is made under umask 077, which no mode in it may show.
cpack_package() {
  (umask 077 && "$2" --config "$3/CPackConfig.cmake" -G "$1" -B "$scratch/out" >"$scratch/cpack.log" 2>&1) ||
    fail "cpack could not build the $1 package:
$(cat "$scratch/cpack.log")"
  package=$scratch/out/$4
  [[ -f $package ]] || fail "no $4; cpack made: $(ls "$scratch/out")"
}

# build_package CPACK BUILD_DIR VERSION ARCH: the build's Debian package, made
# in the scratch directory; its path in $deb.
build_package() {
  cpack_package DEB "$1" "$2" "moralfix_${3}_${4}.deb"
  deb=$package
}

# check_sums: SHA256SUMS beside the packages made has a line for each, and
# sha256sum agrees with every line.
check_sums() {
  local made listed
  made=$(cd "$scratch/out" && find . -maxdepth 1 -type f ! -name SHA256SUMS -printf '%f\n' | LC_ALL=C sort)
  listed=$(cut -c 67- "$scratch/out/SHA256SUMS" | LC_ALL=C sort)
  expect_same "packages listed in SHA256SUMS" "$made" "$listed"
  (cd "$scratch/out" && sha256sum --quiet -c SHA256SUMS) || fail "sha256sum -c SHA256SUMS finds a package changed"
}

# check_example_run PROGRAM BUILT [RUNNER...]: the packaged PROGRAM, on its
# own copy of examples/ ($source_dir's), does what the program BUILT does
# there: the banner and 100 dots, status 0, nothing on standard error, the
# same game directory after, every planet's morale 100. --version prints
# $version. RUNNER is the emulator of a cross build.
check_example_run() {
  local packaged=$1 built=$2 runner=("${@:3}") name status
  expect_same "--version of the packaged program" "moralfix $version" "$("${runner[@]}" "$packaged" --version)"
  for name in packaged built; do
    mkdir -p "$scratch/$name"
    cp -r "$source_dir/examples/." "$scratch/$name"
    local program=$packaged
    [[ $name == built ]] && program=$built
    status=0
    (cd "$scratch/$name" && "${runner[@]}" "$program" >"$scratch/$name.out" 2>"$scratch/$name.err") || status=$?
    echo "$status" >"$scratch/$name.status"
  done
  expect_same "exit status of the packaged program" 0 "$(cat "$scratch/packaged.status")"
  printf 'Vantorra Moral Fixer Program\n%s' "$(printf '.%.0s' {1..100})" >"$scratch/expected.out"
  cmp -s "$scratch/expected.out" "$scratch/packaged.out" ||
    fail "output of the packaged program: $(od -c "$scratch/packaged.out" | head)"
  [[ -s $scratch/packaged.err ]] && fail "the packaged program wrote errors: $(cat "$scratch/packaged.err")"
  local part
  for part in status out err; do
    cmp -s "$scratch/built.$part" "$scratch/packaged.$part" || fail "$part differs from the built program's run"
  done
  diff -r "$scratch/built" "$scratch/packaged" >/dev/null || fail "the two runs left different game directories"
  local morale
  morale=$(od -An -v -tu1 -w256 "$scratch/packaged/PLANETS.VT" | awk '{ print $6 }' | sort -u)
  expect_same "morale of every planet" 100 "$morale"
}

# check_man_pages MANDIR: man finds moralfix(1) and moralfix-files(5) in
# MANDIR, as after an install there (man moralfix, man 5 moralfix-files),
# and renders each.
check_man_pages() {
  command -v man >/dev/null || return 0
  local page
  for page in "1 moralfix" "5 moralfix-files"; do
    # shellcheck disable=SC2086 # (section and name, two words)
    MANPATH=$1 man -w $page >/dev/null 2>&1 || fail "man ${page% *} ${page#* } finds no page in $1"
    # shellcheck disable=SC2086
    MANPATH=$1 MANWIDTH=80 man $page 2>/dev/null | grep -q . || fail "man ${page% *} ${page#* } shows nothing from $1"
  done
}

# stripped_program STRIP PROGRAM: the program built as the packages carry
# it, without its debugging information, its symbols and the compiler's
# notes, in $scratch/stripped.
stripped_program() {
  "$1" --strip-all --remove-section=.comment --remove-section=.note -o "$scratch/stripped" "$2" ||
    fail "$1 could not strip $2"
}
