#!/usr/bin/env bash
# Two builds of the same sources, from copies in different folders made at
# different times, give the same bytes: the x86-64 Debian package, RPM and
# tarball, and the Windows ZIP. Each copy is built as scripts/packages.sh
# and the README build them (without the tests); the packages of each go to
# a folder of their own with their SHA256SUMS, and the two folders must
# hold the same files, byte for byte. Run by scripts/test.sh; by hand:
#   tests/package/reproducible_test.sh [SOURCE_DIR]   (this clone by default)
source "$(dirname "$0")/common.sh"
source_dir=$(cd "${1:-$(dirname "$0")/../..}" && pwd)
"$source_dir/scripts/deps.sh" dpkg-dev file rpm g++-mingw-w64-x86-64
need git tar sha256sum

jobs=$(nproc)
# The files of the clone as they stand, its changes too; without .git, so
# each copy takes its time from packaging/debian/changelog, as a source
# tarball's build does.
copy() {
  mkdir -p "$1"
  (cd "$source_dir" && git ls-files -z --cached --others --exclude-standard | tar --null -T - -cf -) | tar -xf - -C "$1"
}
build() { # build COPY OUT
  local src=$1 out=$2
  cmake -S "$src" -B "$src/build-package" -DBUILD_TESTING=OFF >"$out.log" 2>&1 &&
    cmake --build "$src/build-package" -j "$jobs" >>"$out.log" 2>&1 &&
    (cd "$src/build-package" && cpack -G "DEB;TGZ;RPM" -B "$out" >>"$out.log" 2>&1) &&
    cmake -S "$src" -B "$src/build-windows" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DBUILD_TESTING=OFF \
      >>"$out.log" 2>&1 &&
    cmake --build "$src/build-windows" -j "$jobs" >>"$out.log" 2>&1 &&
    (cd "$src/build-windows" && cpack -B "$out" >>"$out.log" 2>&1) ||
    fail "the build in $src failed:
$(tail -n 30 "$out.log")"
  rm -rf "$out/_CPack_Packages"
}

unset SOURCE_DATE_EPOCH
first=$scratch/a/moralfix
second="$scratch/another folder/src/moralfix-clone"
copy "$first"
copy "$second"
# The second copy's files an hour older, and its build a few seconds later.
find "$second" -exec touch -h -d '-1 hour' {} +
build "$first" "$scratch/first"
sleep 1
build "$second" "$scratch/second"

echo "== SHA256SUMS of the first build, and of the second"
cat "$scratch/first/SHA256SUMS" "$scratch/second/SHA256SUMS"
expect_same "packages of the two builds" "$(cd "$scratch/first" && ls)" "$(cd "$scratch/second" && ls)"
expect_same "number of packages" 5 "$(ls "$scratch/first" | wc -l)"
for package in "$scratch/first"/*; do
  cmp "$package" "$scratch/second/${package##*/}" || fail "${package##*/} differs between the two builds"
done
(cd "$scratch/first" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match the packages"
# The programs themselves, stripped as the packages carry them, hold no
# folder of the clone.
grep -l -a -F -e "$first" -e "$second" "$scratch/first"/* && fail "a package names the folder it was built in"
echo "the two builds are the same, byte for byte"
