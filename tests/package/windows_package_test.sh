#!/usr/bin/env bash
# Builds the ZIP of a Windows build and checks that it holds the program,
# the README and the manual page as plain text with DOS line ends.
#   windows_package_test.sh CPACK BUILD_DIR VERSION
source "$(dirname "$0")/common.sh"
cpack=$1
build=$2
version=$3
need unzip

"$cpack" --config "$build/CPackConfig.cmake" -G ZIP -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
  fail "cpack could not build the package:
$(cat "$scratch/cpack.log")"
name=moralfix-$version-win64
zip=$scratch/out/$name.zip
[[ -f $zip ]] || fail "no $name.zip; cpack made: $(ls "$scratch/out")"

echo "== unzip -l $name.zip"
unzip -l "$zip"
unzip -q "$zip" -d "$scratch/unpacked"
expect_same "files of the package" "./$name/README.txt
./$name/moralfix.exe
./$name/moralfix.txt" "$(cd "$scratch/unpacked" && find . -type f | LC_ALL=C sort)"

manual=$scratch/unpacked/$name/moralfix.txt
expect_same "heading of the manual page" "MORALFIX(1)" "$(head -n 1 "$manual" | awk '{ print $1 }')"
for text in README.txt moralfix.txt; do
  file=$scratch/unpacked/$name/$text
  # Every line ends in CR LF, and no overstrike (a backspace) is left.
  bare=$(tr -d '\r' <"$file" | wc -l)
  expect_same "DOS line ends in $text" "$bare" "$(grep -c $'\r$' "$file")"
  grep -q $'\b' "$file" && fail "$text holds backspaces"
done
true
