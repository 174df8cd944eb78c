#!/usr/bin/env bash
# The command lines of README.md, the pages under doc/, INSTALL and the
# manual pages, as a sysop types them, run into scratch roots and scratch
# games, never into this machine's own root. Every line of theirs that
# begins with a command is either run here (or by the test named beside
# it), or listed in tests/README.md ("Command lines no test runs") with the
# reason. In a Windows build, --zip holds the pages' Windows folder to the
# ZIP: every file they say it holds is where they say, once it is unpacked
# into C:\BBS.
#   documented_commands_test.sh SOURCE_DIR CPACK BUILD_DIR VERSION PROGRAM TARBALL_ARCH RPM_ARCH
#   documented_commands_test.sh --zip SOURCE_DIR CPACK BUILD_DIR VERSION
source "$(dirname "$0")/common.sh"

if [[ $1 == --zip ]]; then
  source_dir=$2
  need unzip
  cpack_package ZIP "$3" "$4" "moralfix-$5-win64.zip"
  # Unpacked into C:\BBS, as the README has it.
  bbs=$scratch/BBS
  unzip -q "$package" -d "$bbs"
  # named FILE: the programs and texts that the paragraph of FILE that
  # begins with **Windows** names.
  named() {
    awk '/^\*\*Windows\*\*/ { here = 1 } here && /^$/ { exit } here' "$1" |
      grep -oE '[A-Za-z][A-Za-z-]*\.(exe|txt)' | LC_ALL=C sort -u
  }
  files=$(cd "$bbs" && find . -mindepth 1 -printf '%P\n' | LC_ALL=C sort)
  for doc in README.md doc/building.md; do
    expect_same "files in C:\\BBS, as $doc names them, and as the ZIP unpacks" "$(named "$source_dir/$doc")" "$files"
  done
  # Every program that a Windows line calls in C:\BBS.
  called=$(grep -ohE 'C:\\BBS\\[A-Za-z0-9_-]+\.exe' "$source_dir/README.md" "$source_dir/man/moralfix.1" | sort -u)
  [[ -n $called ]] || fail "README.md calls no program in C:\\BBS"
  while read -r path; do
    [[ -f $bbs/${path#C:\\BBS\\} ]] || fail "$path, which the README calls, is not in the unpacked ZIP"
  done <<<"$called"
  echo "the ZIP unpacked into C:\\BBS holds $(wc -l <<<"$files") files, each where the pages say"
  exit 0
fi

source_dir=$1
cpack=$2
build=$3
version=$4
program=$5
tarball_arch=$6
need systemctl systemd-escape sha256sum tar man dpkg dpkg-deb flock timeout
deb_arch=$(dpkg --print-architecture)

# The documents' command lines, one a line, each "FILE: LINE": the indented
# lines of README.md, doc/ and INSTALL, the .nf blocks of the pages, with their
# escapes undone; those whose first word is a command.
commands='(\(cd |cd |scripts/|cmake |apt |dnf |zypper |sha256sum |tar |cat |install |mkdir |cp |printf |rm |export |systemctl |journalctl |unit=|DESTDIR=|xargs |moralfix( |$)|bin/moralfix|flock |schtasks |\$action |Register-ScheduledTask |[0-9]+ [0-9]+ \* \* \* |C:\\)'
{
  for doc in README.md $(cd "$source_dir" && echo doc/*.md) packaging/tarball/INSTALL; do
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
cron_lines=("30 4 * * * cd $game && timeout --preserve-status 30m /usr/bin/moralfix >/dev/null"
  "30 4 * * * timeout 30m moralfix -C $game >/dev/null")
for line in "cd $game && moralfix" "moralfix -C $game" "${cron_lines[@]}" \
  "moralfix --check >/dev/null; [ \$? -le 1 ] && moralfix"; do
  fresh_game
  run=$line
  [[ $line == "30 4 * * * "* ]] && run=${line#30 4 \* \* \* }
  [[ $line == "moralfix --check"* ]] && run="cd $game && $line"
  in_game "$run" || fail "\"$line\" failed: $(cat "$scratch/err")"
  fixed "$line"
  ran "$line"
done
# hold_game: another run's lock on the scratch game, held for 5 s from the
# moment this returns, its flock's process in $holder. release_game ends
# the flock; its sleep keeps the lock to its end, on a game directory that
# the next fresh_game replaces, and holds none of the test's output open.
hold_game() {
  flock "$scratch/game" sleep 5 >/dev/null 2>&1 &
  holder=$!
  local tries
  for ((tries = 0; tries < 100; tries++)); do
    flock -n "$scratch/game" true || return 0
    sleep 0.05
  done
  fail "the lock on the scratch game was not taken"
}
release_game() {
  kill "$holder" 2>/dev/null || true
  wait "$holder" 2>/dev/null || true
}

# The cron lines' time limit, reached while another run holds the game
# directory (the limit a second): the run ends with 255, the status the
# README's line promises, and the manual page's line with timeout's own 124,
# as that page says; the game is as it was.
for line in "${cron_lines[@]}"; do
  fresh_game
  cp "$scratch/game/PLANETS.VT" "$scratch/planets.before"
  hold_game
  run=${line#30 4 \* \* \* }
  status=0
  in_game "${run/ 30m / 1s }" || status=$?
  release_game
  expected=124
  [[ $line == *--preserve-status* ]] && expected=255
  expect_same "status of \"$line\" when its time limit ends the run" "$expected" "$status"
  cmp -s "$scratch/planets.before" "$scratch/game/PLANETS.VT" || fail "\"$line\" ended by its limit changed PLANETS.VT"
done

# The copy to keep before the first run shares no file with the game: a run
# leaves it as it was, where a copy made with hard links (cp -al) is
# changed with the game.
backup_line="cp -a $game $game.before"
fresh_game
rm -rf "$scratch/game.before" "$scratch/game.linked"
in_game "$backup_line" || fail "\"$backup_line\" failed: $(cat "$scratch/err")"
cp -al "$scratch/game" "$scratch/game.linked"
in_game "cd $game && moralfix" || fail "the run after \"$backup_line\" failed: $(cat "$scratch/err")"
fixed "$backup_line"
diff -r "$source_dir/examples" "$scratch/game.before" >/dev/null || fail "a run changed the copy of \"$backup_line\""
cmp -s "$scratch/game/PLANETS.VT" "$scratch/game.linked/PLANETS.VT" ||
  fail "a run left a copy made with cp -al as it was: the pages call it no backup"
ran "$backup_line"

# The door launcher's line, the emulator a command of the status given: a
# game that ends 0 or fails says nothing, and a lock it could not get (a
# run holding the game directory; the wait a second) says so.
flock_line="flock --shared --wait 120 -E 75 $game dosemu ... || { [ \$? -eq 75 ] && echo \"maintenance running\"; }"
fresh_game
for game_status in 0 3; do
  in_game "${flock_line/dosemu .../sh -c \'exit $game_status\'}" || true
  expect_same "what \"$flock_line\" says when the game ends $game_status" "" "$(cat "$scratch/run.out")"
done
hold_game
in_game "$(sed 's/--wait 120/--wait 1/; s/dosemu \.\.\./true/' <<<"$flock_line")" || true
release_game
expect_same "what \"$flock_line\" says when a run holds the game" "maintenance running" "$(cat "$scratch/run.out")"
ran "$flock_line"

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

# An install from source and its removal through cmake's manifest, the
# install under a scratch prefix, so that the manifest names the files
# there: none is left. An install staged under DESTDIR, as doc/building.md
# stages it: its manifest names the system's files, which its removal, the
# staging's root, leaves alone.
cmake_dir=$(dirname "$cpack")
"$cmake_dir/cmake" --install "$build" --prefix "$scratch/usr/local" >"$scratch/install.log" ||
  fail "cmake --install: $(cat "$scratch/install.log")"
[[ -f $scratch/usr/local/share/doc/moralfix/README.md ]] || fail "cmake --install puts no README in share/doc/moralfix"
manifest_line="xargs -d '\\n' rm -f <build-package/install_manifest.txt && systemctl daemon-reload"
# (systemd's reload left to a running one.)
removal=${manifest_line%% &&*}
(cd "$scratch" && sh -c "${removal/build-package/$build}") || fail "$removal failed"
expect_same "files left after the manifest's removal" "" "$(find "$scratch/usr/local" -type f)"
ran "$manifest_line"
staged_lines=("DESTDIR=\$PWD/staged cmake --install build-package" "rm -rf staged")
(cd "$scratch" && PATH="$cmake_dir:$PATH" sh -c "${staged_lines[0]/build-package/$build}") >"$scratch/install.log" ||
  fail "${staged_lines[0]}: $(cat "$scratch/install.log")"
[[ -x $scratch/staged/usr/local/bin/moralfix && -f $scratch/staged/usr/local/share/doc/moralfix/README.md ]] ||
  fail "${staged_lines[0]} staged no program or README under staged/usr/local"
expect_same "the manifest of the staging (the system's paths)" "" "$(grep -v '^/usr/local/' "$build/install_manifest.txt")"
(cd "$scratch" && sh -c "${staged_lines[1]}") || fail "${staged_lines[1]} failed"
[[ -e $scratch/staged ]] && fail "${staged_lines[1]} left the staging"
ran "${staged_lines[0]}"
ran "${staged_lines[1]}"

# Every documented command line: run here, run by another test (its script
# holds the line, or the mechanism that runs its document's section), or
# listed in tests/README.md with the reason no test runs it.
listed=$(sed -n '/^## Command lines no test runs/,/^## /p' "$source_dir/tests/README.md")
elsewhere() { # elsewhere LINE: a package test's script runs LINE as its document has it
  case $1 in
    "install -D "* | "mkdir -p /opt/moralfix"* | "cp -R bin libexec share /opt/moralfix/" | \
      "mkdir -p /etc/systemd/system/"* | "printf '[Service]"* | "rm -f /usr/local/"* | "rm -rf /usr/local/"* | \
      "rm -rf /opt/moralfix"* | "rm -f /etc/systemd/system/"* | "export MANPATH="*)
      return 0 ;; # systemd_units_test.sh tarball runs INSTALL's sections
    "cmake -S . -B build-package -DBUILD_TESTING=OFF && cmake --build build-package" | \
      "(cd build-package && cpack -G \"DEB;RPM;TGZ\" -B packages)" | "scripts/packages.sh amd64" | \
      "cmake -S . -B build-windows-package "* | "cmake --build build-windows-package "*)
      return 0 ;; # reproducible_test.sh runs doc/building.md's build lines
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
