#!/usr/bin/env bash
# The command lines of README.md, INSTALL and the manual pages, as a sysop
# types them, run into scratch roots and scratch games, never into this
# machine's own root. Every line of theirs that begins with a command is
# either run here (or by the test named beside it), or listed in
# tests/README.md ("Command lines no test runs") with the reason.
#   documented_commands_test.sh SOURCE_DIR CPACK BUILD_DIR VERSION PROGRAM TARBALL_ARCH RPM_ARCH
source "$(dirname "$0")/common.sh"
source_dir=$1
cpack=$2
build=$3
version=$4
program=$5
tarball_arch=$6
need systemctl systemd-escape sha256sum tar man dpkg dpkg-deb
deb_arch=$(dpkg --print-architecture)

# The documents' command lines, one a line, each "FILE: LINE": the indented
# lines of README.md and INSTALL, the .nf blocks of the pages, with their
# escapes undone; those whose first word is a command.
commands='(\(cd |cd |scripts/|cmake |apt |dnf |zypper |sha256sum |tar |cat |install |mkdir |cp |printf |rm |export |systemctl |journalctl |unit=|xargs |moralfix( |$)|bin/moralfix|flock |schtasks |\$action |Register-ScheduledTask |[0-9]+ [0-9]+ \* \* \* |C:\\)'
{
  for doc in README.md packaging/tarball/INSTALL; do
    sed -n 's/^ \{4,\}//p' "$source_dir/$doc" | sed 's/  *#.*$//' | sed "s|^|$doc: |"
  done
  for page in "$source_dir"/man/*.[1-9]; do
    # (A line that ends in a backslash goes on in the next.)
    awk '/^\.nf/ { here = 1; next } /^\.fi/ { here = 0 } here && !/^\./' "$page" |
      sed -e 's/\\-/-/g' -e 's/\\(aq/'"'"'/g' -e 's/\\(dq/"/g' -e 's/\\&//g' -e 's/\\e/\\/g' -e 's/\\(rs/\\/g' |
      sed -e ':join' -e '/\\$/{ N; s/ *\\\n */ /; b join' -e '}' |
      sed 's/  *#.*$//' | sed "s|^|man/${page##*/}: |"
  done
} | grep -E "^[^:]+: $commands" | LC_ALL=C sort -u >"$scratch/documented"

# ran LINE: this test ran LINE (as its document has it, @PACKAGE@ too).
: >"$scratch/ran"
ran() { printf '%s\n' "$1" >>"$scratch/ran"; }

# The game of the docs, /srv/bbs/doors/vantorra, as a scratch copy of
# examples/, and the packaged programs' paths (/usr/bin/moralfix and
# moralfix on the PATH) the program built.
game=/srv/bbs/doors/vantorra
mkdir -p "$scratch/bin"
ln -s "$program" "$scratch/bin/moralfix"
fresh_game() {
  rm -rf "$scratch/game"
  mkdir -p "$scratch/game"
  cp "$source_dir/examples/"* "$scratch/game/"
}
# in_game LINE: LINE run by sh with the game's path, /usr/bin/moralfix and
# /usr/local/bin/moralfix made the scratch ones; its status.
in_game() {
  local line=$1
  line=${line//$game/$scratch/game}
  line=${line//\/usr\/bin\/moralfix/$scratch/bin/moralfix}
  line=${line//\/usr\/local\/bin\/moralfix/$scratch/bin/moralfix}
  (cd "$scratch" && PATH="$scratch/bin:$PATH" sh -c "$line" >"$scratch/run.out" 2>"$scratch/err") && return 0
}
# fixed: every planet of the scratch game at 100.
fixed() {
  expect_same "morale after \"$1\"" 100 "$(od -An -v -tu1 -w256 "$scratch/game/PLANETS.VT" | awk '{ print $6 }' | sort -u)"
}

# Running it by hand, from cron, and after a look.
for line in "cd $game && moralfix" "moralfix -C $game" "30 4 * * * cd $game && timeout 30m /usr/bin/moralfix >/dev/null" \
  "30 4 * * * timeout 30m moralfix -C $game >/dev/null" "moralfix --check >/dev/null; [ \$? -le 1 ] && moralfix"; do
  fresh_game
  run=$line
  [[ $line == "30 4 * * * "* ]] && run=${line#30 4 \* \* \* }
  [[ $line == "moralfix --check"* ]] && run="cd $game && $line"
  in_game "$run" || fail "\"$line\" failed: $(cat "$scratch/err")"
  fixed "$line"
  ran "$line"
done
# A look first, which changes nothing and ends 1: a run would change files.
fresh_game
line="moralfix --check -C $game"
status=0
in_game "$line" || status=$?
expect_same "status of \"$line\"" 1 "$status"
diff -r "$source_dir/examples" "$scratch/game" >/dev/null || fail "\"$line\" changed the game"
ran "$line"
# The look's gate runs no fix where a run would fail: without VANTORRA.CFG
# (status 99) nothing is changed.
fresh_game
rm "$scratch/game/VANTORRA.CFG"
cp "$scratch/game/PLANETS.VT" "$scratch/planets.before"
in_game "cd $game && moralfix --check >/dev/null; [ \$? -le 1 ] && moralfix" && fail "the look's gate ran a failing game"
cmp -s "$scratch/planets.before" "$scratch/game/PLANETS.VT" || fail "the look's gate changed a game a run would fail on"

# The packages, as a sysop gets them: each one beside the SHA256SUMS of all
# of them, copied alone to another machine.
cpack_package TGZ "$cpack" "$build" "moralfix-$version-linux-$tarball_arch.tar.gz"
tarball=moralfix-$version-linux-$tarball_arch
build_package "$cpack" "$build" "$version" "$deb_arch"
mkdir "$scratch/copied"
cp "$scratch/out/SHA256SUMS" "$scratch/out/$tarball.tar.gz" "$scratch/copied/"
expect_same "packages listed in SHA256SUMS" 2 "$(wc -l <"$scratch/copied/SHA256SUMS")"
for line in "sha256sum -c --ignore-missing SHA256SUMS && tar -xzf $tarball.tar.gz" "cat $tarball/INSTALL" \
  "cd $tarball" "bin/moralfix --version"; do
  case $line in
    "cd "*) ;;
    "bin/"*) (cd "$scratch/copied/$tarball" && $line) >"$scratch/out.txt" || fail "\"$line\" failed" ;;
    *) (cd "$scratch/copied" && sh -c "$line") >"$scratch/out.txt" || fail "\"$line\" failed" ;;
  esac
  ran "$line"
  # INSTALL names the tarball by a placeholder that its build fills in.
  ran "${line//$tarball/@PACKAGE@}"
done
expect_same "the version the unpacked program prints" "moralfix $version" "$(cat "$scratch/out.txt")"

# The timer of a game, enabled in a scratch root with the packaged units as
# the docs enable it, names the game: the instance that systemd-escape
# makes, with --now, which starts it, left to a running systemd.
root=$scratch/root
dpkg-deb -x "$deb" "$root"
enable_line="systemctl enable --now \"moralfix@\$(systemd-escape --path $game).timer\""
(eval "${enable_line/systemctl enable --now/systemctl --root=\"\$root\" enable}") >"$scratch/enable.log" 2>&1 ||
  fail "$enable_line: $(cat "$scratch/enable.log")"
link=$(find "$root/etc/systemd/system" -name 'moralfix@*.timer' -printf '%f\n')
expect_same "the enabled timer" 'moralfix@srv-bbs-doors-vantorra.timer' "$link"
expect_same "the game directory of the enabled timer" "$game" "$(systemd-escape --unescape --path --instance "$link")"
ran "$enable_line"
unit_line="unit=\"moralfix@\$(systemd-escape --path $game).service\""
eval "$unit_line"
# shellcheck disable=SC2154 # (set by the line above)
expect_same "the service of the docs' unit=" 'moralfix@srv-bbs-doors-vantorra.service' "$unit"
ran "$unit_line"

# An install from source and its removal through cmake's manifest, under a
# scratch root (DESTDIR): the manifest names every file installed.
DESTDIR=$scratch/staged "$(dirname "$(command -v cpack)")/cmake" --install "$build" >"$scratch/install.log" ||
  fail "cmake --install: $(cat "$scratch/install.log")"
manifest_line="xargs -d '\\n' rm -f <build-package/install_manifest.txt && systemctl daemon-reload"
sed "s|^|$scratch/staged|" "$build/install_manifest.txt" >"$scratch/install_manifest.txt"
xargs -d '\n' rm -f <"$scratch/install_manifest.txt" || fail "${manifest_line%% &&*} failed"
expect_same "files left after the manifest's removal" "" "$(find "$scratch/staged" -type f)"
ran "$manifest_line"


# Every documented command line: run here, run by another test (its script
# holds the line, or the mechanism that runs its document's section), or
# listed in tests/README.md with the reason no test runs it.
listed=$(sed -n '/^## Command lines no test runs/,/^## /p' "$source_dir/tests/README.md")
elsewhere() { # elsewhere LINE: a package test's script runs LINE as its document has it
  case $1 in
    "install -D "* | "mkdir -p /opt/moralfix"* | "cp -R bin share /opt/moralfix/" | "mkdir -p /etc/systemd/system/"* | \
      "printf '[Service]"* | "rm -f /usr/local/"* | "rm -rf /opt/moralfix"* | "rm -f /etc/systemd/system/"* | \
      "export MANPATH="*)
      return 0 ;; # systemd_units_test.sh tarball runs INSTALL's sections
    "cmake -S . -B build-package -DBUILD_TESTING=OFF && cmake --build build-package" | \
      "(cd build-package && cpack -G \"DEB;RPM;TGZ\" -B packages)" | "scripts/packages.sh amd64" | \
      "cmake -S . -B build-windows-package "* | "cmake --build build-windows-package "*)
      return 0 ;; # reproducible_test.sh runs the README's build lines
    "systemctl enable --now "*) return 0 ;; # systemd_units_test.sh tarball, with --root and without --now
  esac
  return 1
}
missing=()
while IFS= read -r entry; do
  line=${entry#*: }
  grep -qxF -- "$line" "$scratch/ran" && continue
  elsewhere "$line" && continue
  grep -qF -- "    $line" <<<"$listed" && continue
  missing+=("$entry")
done <"$scratch/documented"
((${#missing[@]} == 0)) || fail "documented command lines that no test runs and tests/README.md does not list:
$(printf '%s\n' "${missing[@]}")"
echo "$(wc -l <"$scratch/documented") documented command lines: $(sort -u "$scratch/ran" | wc -l) run here, the rest by the tests named or listed in tests/README.md"
