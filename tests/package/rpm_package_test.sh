#!/usr/bin/env bash
# Builds the RPM, checks its header and files and SHA256SUMS beside it, has
# rpmlint check it with the project's settings and filters, installs it with
# rpm into a scratch root, runs the installed program on a copy of
# examples/, and removes it again. (systemd_units_test.sh has systemd check
# its units.)
#   rpm_package_test.sh CPACK BUILD_DIR SOURCE_DIR VERSION PROGRAM STRIP ARCH [RUNNER...]
# ARCH is the RPM's architecture; a cross build names the emulator that runs
# its programs here.
source "$(dirname "$0")/common.sh"
cpack=$1
build=$2
source_dir=$3
version=$4
program=$5
strip=$6
arch=$7
runner=("${@:8}")

need rpm rpmbuild rpmlint sha256sum file
name=moralfix-$version-1.$arch.rpm
cpack_package RPM "$cpack" "$build" "$name"
check_sums

echo "== rpm -qip $name"
rpm -qip "$package"
query() { rpm -qp --qf "$1" "$package"; }
expect_same "name, version, release, architecture" "moralfix $version 1 $arch" \
  "$(query '%{NAME} %{VERSION} %{RELEASE} %{ARCH}')"
# Installed where the service says, and nowhere else: no Relocations.
expect_same "prefixes it may be relocated from" "(none)" "$(query '%{PREFIXES}')"
expect_same "summary" "Set the morale of every planet of a Vantorra game to 100" "$(query '%{SUMMARY}')"
expect_same "licence, vendor, group" "none|moralfix developers|Applications/System" \
  "$(query '%{LICENSE}|%{VENDOR}|%{GROUP}')"
query '%{DESCRIPTION}' | grep -q '^moralfix is the Vantorra Moral Fixer Program' ||
  fail "the description is not moralfix's: $(query '%{DESCRIPTION}')"
[[ $(query '%{PACKAGER}|%{URL}') == *@*'|http'* ]] || fail "packager or URL missing: $(query '%{PACKAGER}|%{URL}')"

# Its own files and documentation folder, and no folder of the system's (a
# d flag marks documentation, l the licence); no /usr/lib/.build-id links.
files=$(rpm -qp --qf '[%{FILEMODES:perms} %{FILEUSERNAME}/%{FILEGROUPNAME} %{FILEFLAGS:fflags} %{FILENAMES}\n]' "$package")
expect_same "files of the package (mode, owner, flags, name)" "-rwxr-xr-x root/root  /usr/bin/moralfix
-rw-r--r-- root/root  /usr/lib/systemd/system/moralfix-failed@.service
-rw-r--r-- root/root  /usr/lib/systemd/system/moralfix@.service
-rw-r--r-- root/root  /usr/lib/systemd/system/moralfix@.timer
drwxr-xr-x root/root  /usr/libexec/moralfix
-rwxr-xr-x root/root  /usr/libexec/moralfix/mail-failure
drwxr-xr-x root/root  /usr/share/doc/moralfix
-rw-r--r-- root/root dl /usr/share/doc/moralfix/COPYRIGHT
-rw-r--r-- root/root d /usr/share/doc/moralfix/README.md
-rw-r--r-- root/root d /usr/share/doc/moralfix/timer.md
-rw-r--r-- root/root d /usr/share/man/man1/moralfix.1.gz
-rw-r--r-- root/root d /usr/share/man/man5/moralfix-files.5.gz" "$files"

# rpmlint finds nothing but what packaging/rpm/rpmlintrc accepts, and every
# filter there still matches (else rpmlint says unused-rpmlintrc-filter).
filters=$scratch/rpmlintrc
cp "$source_dir/packaging/rpm/rpmlintrc" "$filters"
# A sanitizer build links the program dynamically: the static program's
# filters have nothing to filter there, and the sanitizer's run time, built
# in, intercepts gethostbyname (the program itself resolves no host name,
# which the static build's check holds).
if ! file -b "$program" | grep -q "statically linked"; then
  sed -i '/statically-linked-binary\|position-independent-executable-suggested/d' "$filters"
  echo 'addFilter(r"moralfix\.\S+: W: binary-or-shlib-calls-gethostbyname /usr/bin/moralfix$")' >>"$filters"
fi
# rpmlint 2.4.0 (Debian 12's) misses every manual page, a fault of its own
# that later releases mend: accepted here for that version alone, and only
# with the page in the package (above).
[[ $(rpmlint --version) == 2.4.0 ]] &&
  echo 'addFilter(r"moralfix\.\S+: W: no-manual-page-for-binary moralfix$")' >>"$filters"
echo "== rpmlint $name"
status=0
rpmlint -c "$source_dir/packaging/rpm/rpmlint.toml" -r "$filters" "$package" >"$scratch/rpmlint.log" 2>&1 || status=$?
cat "$scratch/rpmlint.log"
grep -E '^[^ ]+: [EW]: ' "$scratch/rpmlint.log" >"$scratch/findings" && fail "rpmlint finds fault with the package"
if ((status != 0)) || ! grep -qE ' 0 errors, 0 warnings' "$scratch/rpmlint.log"; then
  fail "rpmlint could not check the package (status $status)"
fi

# Installed with rpm into a scratch root, as on an RPM distribution: the
# files of its list are there, the program is the one built, stripped, and
# does on the example game what that one does.
root=$scratch/root
ignore=()
[[ -n ${runner[*]} ]] && ignore=(--ignorearch)
# (--noscripts: rpm runs the scriptlets inside the root, which has no
# shell; removal_test.sh runs them on a scratch root.)
rpm --root "$root" --initdb || fail "rpm could not make a database in the scratch root"
rpm --root "$root" -i --nodeps --noscripts "${ignore[@]}" "$package" >"$scratch/rpm.log" 2>&1 ||
  fail "rpm -i: $(cat "$scratch/rpm.log")"
listed=$(rpm -qp --qf '[%{FILENAMES}\n]' "$package")
while read -r path; do
  [[ -e $root$path ]] || fail "rpm -i left out $path"
done <<<"$listed"
expect_same "installed packages" "moralfix-$version-1.$arch" "$(rpm --root "$root" -qa)"
stripped_program "$strip" "$program"
cmp -s "$scratch/stripped" "$root/usr/bin/moralfix" || fail "/usr/bin/moralfix is not the program built, stripped"
gzip -dc "$root/usr/share/man/man1/moralfix.1.gz" | cmp -s - "$source_dir/man/moralfix.1" ||
  fail "the installed manual page is not man/moralfix.1"
expect_same "time stamp in the compressed manual page" " 00 00 00 00" \
  "$(od -An -tx1 -j4 -N4 "$root/usr/share/man/man1/moralfix.1.gz")"
gzip -dc "$root/usr/share/man/man5/moralfix-files.5.gz" | cmp -s - "$source_dir/man/moralfix-files.5" ||
  fail "the installed moralfix-files(5) is not man/moralfix-files.5"
check_man_pages "$root/usr/share/man"
cmp -s "$root/usr/share/doc/moralfix/COPYRIGHT" "$source_dir/packaging/COPYRIGHT" ||
  fail "the installed COPYRIGHT is not packaging/COPYRIGHT"
cmp -s "$root/usr/share/doc/moralfix/README.md" "$source_dir/README.md" || fail "the installed README.md is not README.md"
cmp -s "$root/usr/share/doc/moralfix/timer.md" "$source_dir/doc/timer.md" || fail "the installed timer.md is not doc/timer.md"
for unit in moralfix@.service moralfix@.timer moralfix-failed@.service; do
  cmp -s "$root/usr/lib/systemd/system/$unit" "$source_dir/packaging/systemd/$unit" ||
    fail "the installed $unit is not packaging/systemd/$unit"
done
cmp -s "$root/usr/libexec/moralfix/mail-failure" "$source_dir/packaging/systemd/mail-failure" ||
  fail "the installed mail-failure is not packaging/systemd/mail-failure"
check_example_run "$root/usr/bin/moralfix" "$program" "${runner[@]}"

# rpm -e takes every file of the list away again, and the folder it owns.
rpm --root "$root" -e --noscripts moralfix >"$scratch/rpm.log" 2>&1 || fail "rpm -e: $(cat "$scratch/rpm.log")"
while read -r path; do
  [[ -e $root$path || -L $root$path ]] && fail "rpm -e left $path"
done <<<"$listed"
expect_same "installed packages after rpm -e" "" "$(rpm --root "$root" -qa)"
