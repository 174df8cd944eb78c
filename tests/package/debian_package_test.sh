#!/usr/bin/env bash
# Builds the Debian package, checks its files and control data, has lintian
# check it as Debian checks its own, unpacks it into a scratch root and runs
# the unpacked program on a copy of examples/. (systemd_units_test.sh has
# systemd check the package's units.)
#   debian_package_test.sh CPACK BUILD_DIR SOURCE_DIR VERSION PROGRAM [ARCH [RUNNER...]]
# A cross build names the package's architecture (the build machine's by
# default) and the emulator that runs its programs here.
source "$(dirname "$0")/common.sh"
cpack=$1
build=$2
source_dir=$3
version=$4
program=$5
arch=${6:-}
runner=("${@:7}")

# CPack computes Depends with dpkg-shlibdeps, which needs file(1) to find
# the programs in the package.
need dpkg dpkg-deb dpkg-shlibdeps dpkg-parsechangelog file gzip od lintian
[[ -n $arch ]] || arch=$(dpkg --print-architecture)

build_package "$cpack" "$build" "$version" "$arch"

echo "== dpkg-deb -c $(basename "$deb")"
dpkg-deb -c "$deb"
expect_same "files of the package (mode, owner, name)" "drwxr-xr-x root/root ./usr/
drwxr-xr-x root/root ./usr/bin/
-rwxr-xr-x root/root ./usr/bin/moralfix
drwxr-xr-x root/root ./usr/lib/
drwxr-xr-x root/root ./usr/lib/systemd/
drwxr-xr-x root/root ./usr/lib/systemd/system/
-rw-r--r-- root/root ./usr/lib/systemd/system/moralfix-failed@.service
-rw-r--r-- root/root ./usr/lib/systemd/system/moralfix@.service
-rw-r--r-- root/root ./usr/lib/systemd/system/moralfix@.timer
drwxr-xr-x root/root ./usr/libexec/
drwxr-xr-x root/root ./usr/libexec/moralfix/
-rwxr-xr-x root/root ./usr/libexec/moralfix/mail-failure
drwxr-xr-x root/root ./usr/share/
drwxr-xr-x root/root ./usr/share/doc/
drwxr-xr-x root/root ./usr/share/doc/moralfix/
-rw-r--r-- root/root ./usr/share/doc/moralfix/README.md.gz
-rw-r--r-- root/root ./usr/share/doc/moralfix/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/moralfix/copyright
-rw-r--r-- root/root ./usr/share/doc/moralfix/timer.md.gz
drwxr-xr-x root/root ./usr/share/lintian/
drwxr-xr-x root/root ./usr/share/lintian/overrides/
-rw-r--r-- root/root ./usr/share/lintian/overrides/moralfix
drwxr-xr-x root/root ./usr/share/man/
drwxr-xr-x root/root ./usr/share/man/man1/
-rw-r--r-- root/root ./usr/share/man/man1/moralfix.1.gz
drwxr-xr-x root/root ./usr/share/man/man5/
-rw-r--r-- root/root ./usr/share/man/man5/moralfix-files.5.gz" \
  "$(dpkg-deb -c "$deb" | awk '{ print $1, $2, $6 }')"

echo "== dpkg-deb -I $(basename "$deb")"
dpkg-deb -I "$deb"
expect_same "package, version, architecture" "moralfix $version $arch" \
  "$(dpkg-deb -f "$deb" Package) $(dpkg-deb -f "$deb" Version) $(dpkg-deb -f "$deb" Architecture)"

# No error and no warning (E: and W: lines); a tag the package overrides (an
# O: line, shown with its reason) must still be raised where its override
# says, or the override has outlived its reason. lintian's own --fail-on
# would count the overridden tags it is asked to show, so its status only
# says whether it could check the package.
echo "== lintian $(basename "$deb")"
lintian --fail-on none --display-info --show-overrides "$deb" >"$scratch/lintian.log" 2>&1 ||
  fail "lintian could not check the package:
$(cat "$scratch/lintian.log")"
cat "$scratch/lintian.log"
grep -q -E '^[EW]: ' "$scratch/lintian.log" && fail "lintian finds fault with the package"
grep -E 'unused-override|mismatched-override' "$scratch/lintian.log" >"$scratch/unused.log" || true
# A sanitizer build links the program dynamically: the static program's
# override has nothing to override there.
file -b "$program" | grep -q "statically linked" || sed -i '/statically-linked-binary/d' "$scratch/unused.log"
[[ -s $scratch/unused.log ]] &&
  fail "an override in packaging/debian/lintian-overrides is no longer needed as it stands: $(cat "$scratch/unused.log")"

root=$scratch/root
dpkg -x "$deb" "$root"

# The changelog's latest entry is the version packed. (The build of the
# package refuses any other; this checks what reached the package.)
expect_same "version of the latest changelog entry" "$version" \
  "$(gzip -dc "$root/usr/share/doc/moralfix/changelog.gz" | dpkg-parsechangelog -l - -S Version)"

# Depends as Debian's own tool computes it for the program in the package.
mkdir -p "$scratch/shlibs/debian"
touch "$scratch/shlibs/debian/control"
computed=$(cd "$scratch/shlibs" && dpkg-shlibdeps -O "$root/usr/bin/moralfix" 2>/dev/null)
computed=${computed#shlibs:Depends=}
# (Nothing, for the statically linked program: it needs no shared library.)
expect_same "Depends" "$computed" "$(dpkg-deb -f "$deb" Depends)"

# The page, the changelog and the README compressed as Debian does it: whole,
# and without a time stamp; the copyright file, the overrides and systemd's
# units as they stand (the service names the packaged program,
# /usr/bin/moralfix; systemd_units_test.sh has systemd check them).
compressed() { # compressed PACKAGED SOURCE
  gzip -dc "$1" | cmp -s - "$2" || fail "the packaged ${1#"$root"} is not ${2#"$source_dir/"}"
  expect_same "time stamp in the compressed ${1#"$root"}" " 00 00 00 00" "$(od -An -tx1 -j4 -N4 "$1")"
}
compressed "$root/usr/share/man/man1/moralfix.1.gz" "$source_dir/man/moralfix.1"
compressed "$root/usr/share/man/man5/moralfix-files.5.gz" "$source_dir/man/moralfix-files.5"
# man finds both pages where the package puts them.
check_man_pages "$root/usr/share/man"
compressed "$root/usr/share/doc/moralfix/changelog.gz" "$source_dir/packaging/debian/changelog"
compressed "$root/usr/share/doc/moralfix/README.md.gz" "$source_dir/README.md"
compressed "$root/usr/share/doc/moralfix/timer.md.gz" "$source_dir/doc/timer.md"
cmp -s "$root/usr/share/doc/moralfix/copyright" "$source_dir/packaging/debian/copyright" ||
  fail "the packaged copyright file is not packaging/debian/copyright"
cmp -s "$root/usr/share/lintian/overrides/moralfix" "$source_dir/packaging/debian/lintian-overrides" ||
  fail "the packaged lintian overrides are not packaging/debian/lintian-overrides"
for unit in moralfix@.service moralfix@.timer moralfix-failed@.service; do
  cmp -s "$root/usr/lib/systemd/system/$unit" "$source_dir/packaging/systemd/$unit" ||
    fail "the packaged $unit is not packaging/systemd/$unit"
done
cmp -s "$root/usr/libexec/moralfix/mail-failure" "$source_dir/packaging/systemd/mail-failure" ||
  fail "the packaged mail-failure is not packaging/systemd/mail-failure"

# The unpacked program on the example game does what the program built does.
check_example_run "$root/usr/bin/moralfix" "$program" "${runner[@]}"
