#!/usr/bin/env bash
# Builds the ZIP of a Windows build and checks that it holds, at its top,
# the program, and the README, the copyright notice and both manual pages
# as plain text with DOS line ends, each 644 (the program 755) whatever
# the umask, and that its SHA256SUMS stands beside it.
#   windows_package_test.sh CPACK BUILD_DIR VERSION SOURCE_DIR
source "$(dirname "$0")/common.sh"
cpack=$1
build=$2
version=$3
source_dir=$4
need unzip

# (Under umask 077, which the members' modes must not show.)
(umask 077 && "$cpack" --config "$build/CPackConfig.cmake" -G ZIP -B "$scratch/out" >"$scratch/cpack.log" 2>&1) ||
  fail "cpack could not build the package:
$(cat "$scratch/cpack.log")"
name=moralfix-$version-win64
zip=$scratch/out/$name.zip
[[ -f $zip ]] || fail "no $name.zip; cpack made: $(ls "$scratch/out")"

echo "== unzip -Zl $name.zip"
unzip -Zl "$zip"
expect_same "members of the package (mode, name)" "-rw-r--r-- COPYRIGHT.txt
-rw-r--r-- README.txt
-rw-r--r-- moralfix-files.txt
-rwxr-xr-x moralfix.exe
-rw-r--r-- moralfix.txt" "$(unzip -Zl "$zip" | awk '/^[-d][-r]/ { print $1, $NF }' | LC_ALL=C sort -k2)"
unzip -q "$zip" -d "$scratch/unpacked"

# Its checksum beside it, in sha256sum's form.
(cd "$scratch/out" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match the ZIP"
expect_same "packages listed in SHA256SUMS" "$name.zip" "$(cut -c 67- "$scratch/out/SHA256SUMS")"

for page in "moralfix.txt MORALFIX(1)" "moralfix-files.txt MORALFIX-FILES(5)"; do
  expect_same "heading of ${page% *}" "${page#* }" "$(head -n 1 "$scratch/unpacked/${page% *}" | awk '{ print $1 }')"
done
tr -d '\r' <"$scratch/unpacked/COPYRIGHT.txt" | cmp -s - "$source_dir/packaging/COPYRIGHT" ||
  fail "COPYRIGHT.txt is not packaging/COPYRIGHT"
for text in README.txt COPYRIGHT.txt moralfix.txt moralfix-files.txt; do
  file=$scratch/unpacked/$text
  # Every line ends in CR LF, and no overstrike (a backspace) is left.
  bare=$(tr -d '\r' <"$file" | wc -l)
  expect_same "DOS line ends in $text" "$bare" "$(grep -c $'\r$' "$file")"
  grep -q $'\b' "$file" && fail "$text holds backspaces"
done
true
