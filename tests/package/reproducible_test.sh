#!/usr/bin/env bash
# Two builds of the same sources, from copies in different folders made at
# different times, give the same bytes: the x86-64 Debian package, RPM and
# tarball, and the Windows ZIP. One copy is built by doc/building.md's
# command lines as typed, under umask 077, from files that only their owner
# may read (as a clone made under that umask has them); the other by
# scripts/packages.sh amd64 under umask 022 (the ZIP by doc/building.md's
# lines in both), in folders that only their owner may enter; the two must
# give the same files, byte for byte. Run by scripts/test.sh; by hand:
#   tests/package/reproducible_test.sh [SOURCE_DIR]   (this clone by default)
source "$(dirname "$0")/common.sh"
source_dir=$(cd "${1:-$(dirname "$0")/../..}" && pwd)
"$source_dir/scripts/deps.sh" dpkg-dev file rpm g++-mingw-w64-x86-64
need git tar sha256sum

# The files of the clone as they stand, its changes too; without .git, so
# each copy takes its time from packaging/debian/changelog, as a source
# tarball's build does.
copy() {
  mkdir -p "$1"
  (cd "$source_dir" && git ls-files -z --cached --others --exclude-standard | tar --null -T - -cf -) | tar -xf - -C "$1"
}
# page_line START: doc/building.md's command line that begins with START,
# as a sysop copies it (without its comment).
page_line() {
  local line
  line=$(sed -n 's/^    //p' "$source_dir/doc/building.md" | grep -F -m 1 -- "$1" | sed 's/  *#.*$//')
  [[ -n $line ]] || fail "doc/building.md has no command line that begins with $1"
  echo "$line"
}
linux_by_hand=("$(page_line "cmake -S . -B build-package -DBUILD_TESTING=OFF")"
  "$(page_line "(cd build-package && cpack -G")")
linux_script=("scripts/packages.sh amd64")
windows=("$(page_line "cmake -S . -B build-windows-package ")" "$(page_line "cmake --build build-windows-package ")")
# build COPY OUT UMASK LINE...: the LINEs run in COPY under UMASK, as typed
# there; its packages (in build-package/packages and build-windows-package)
# then go to OUT.
build() {
  local src=$1 out=$2 mask=$3 line
  shift 3
  for line in "$@"; do
    echo "== in ${src#"$scratch"/}, under umask $mask: $line"
    (cd "$src" && umask "$mask" && bash -euo pipefail -c "$line") >>"$out.log" 2>&1 || fail "\"$line\" failed in $src:
$(tail -n 30 "$out.log")"
  done
  mkdir -p "$out"
  cp "$src/build-package/packages/"*.{deb,rpm,tar.gz} "$src/build-windows-package/"*.zip "$out/"
  cat "$src/build-package/packages/SHA256SUMS" "$src/build-windows-package/SHA256SUMS" >"$out/SHA256SUMS"
}

unset SOURCE_DATE_EPOCH
# The README's cmake --build as typed, on every core.
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
first=$scratch/a/moralfix
# (rpmbuild takes no path with a space.)
second=$scratch/another-folder/src/moralfix-clone
copy "$first"
copy "$second"
# The first copy's files its owner's alone; the second's an hour older, and
# its build a few seconds later.
chmod -R go-rwx "$first"
find "$second" -exec touch -h -d '-1 hour' {} +
# One built by doc/building.md's lines, the other by scripts/packages.sh.
build "$first" "$scratch/first" 077 "${linux_by_hand[@]}" "${windows[@]}"
sleep 1
build "$second" "$scratch/second" 022 "${linux_script[@]}" "${windows[@]}"

echo "== SHA256SUMS of the first build, and of the second"
cat "$scratch/first/SHA256SUMS" "$scratch/second/SHA256SUMS"
expect_same "packages of the two builds" "$(cd "$scratch/first" && ls)" "$(cd "$scratch/second" && ls)"
expect_same "number of packages" 5 "$(ls "$scratch/first" | wc -l)"
expect_same "SHA256SUMS of the two builds" "$(sort "$scratch/first/SHA256SUMS")" "$(sort "$scratch/second/SHA256SUMS")"
for package in "$scratch/first"/*; do
  [[ ${package##*/} == SHA256SUMS ]] && continue
  cmp "$package" "$scratch/second/${package##*/}" || fail "${package##*/} differs between the two builds"
done
(cd "$scratch/first" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match the packages"
# The programs themselves, stripped as the packages carry them, hold no
# folder of the clone.
grep -l -a -F -e "$first" -e "$second" "$scratch/first"/* && fail "a package names the folder it was built in"
echo "the two builds are the same, byte for byte"
