# Shared by the package tests: a scratch directory that goes at exit, a skip
# that says why (CTest counts status 77 as skipped) and a failure that shows
# what was expected.
set -euo pipefail

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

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

# build_package CPACK BUILD_DIR VERSION ARCH: the build's Debian package, made
# in the scratch directory; its path in $deb.
build_package() {
  "$1" --config "$2/CPackConfig.cmake" -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
    fail "cpack could not build the package:
$(cat "$scratch/cpack.log")"
  deb=$scratch/out/moralfix_${3}_${4}.deb
  [[ -f $deb ]] || fail "no $(basename "$deb"); cpack made: $(ls "$scratch/out")"
}
