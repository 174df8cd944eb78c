#!/usr/bin/env bash
# systemd's own checker on the template service and timer, and the service
# that mails a failed run, instantiated for a game directory as a sysop
# enables them, with the programs where the services name them
# (systemd-analyze verify finds a missing one):
#   systemd_units_test.sh package CPACK BUILD_DIR VERSION [ARCH]
#     the units of the Debian package, unpacked into a scratch root
#   systemd_units_test.sh rpm CPACK BUILD_DIR VERSION ARCH
#     the units of the RPM, installed with rpm into a scratch root
#   systemd_units_test.sh tarball CPACK BUILD_DIR VERSION ARCH
#     the units of the tarball, where its INSTALL puts them for /usr/local and
#     for /opt/moralfix (INSTALL's own commands, run on a scratch root), and
#     that its commands to remove them leave none
#   systemd_units_test.sh install CMAKE BUILD_DIR
#     the units that cmake --install puts under a prefix with a space in it
source "$(dirname "$0")/common.sh"
mode=$1

need systemd-analyze systemd-escape man
# Instances named as the docs make them, with systemd-escape --path: the
# docs' game directory, and one with a space and dashes.
instance=$(systemd-escape --path /srv/bbs/doors/vantorra)
other=$(systemd-escape --path "/srv/bbs/my doors/vantorra-2")
expect_same "instance of a path with a space and dashes" 'srv-bbs-my\x20doors-vantorra\x2d2' "$other"
units=("moralfix@$instance.service" "moralfix@$instance.timer" "moralfix-failed@$instance.service"
  "moralfix@$other.service" "moralfix@$other.timer" "moralfix-failed@$other.service")

# verify WHAT ARGUMENT...: systemd-analyze verify finds nothing to say.
verify() {
  local what=$1 report
  shift
  if ! report=$(systemd-analyze verify "$@" 2>&1) || [[ -n $report ]]; then
    fail "systemd-analyze verify finds fault with $what:
$report"
  fi
}

# verify_missing_program WHAT FILE NAME ARGUMENT...: with the program's FILE
# moved away, verify says that NAME, the path in ExecStart=, is missing; so
# it does look where the service points.
verify_missing_program() {
  local what=$1 program=$2 name=$3 report
  shift 3
  mv "$program" "$program.away"
  report=$(systemd-analyze verify "$@" 2>&1) && fail "systemd-analyze verify misses the program of $what"
  mv "$program.away" "$program"
  grep -qF "Command $name is not executable" <<<"$report" ||
    fail "systemd-analyze verify of $what without its program says:
$report"
}

# with_systemd_units ROOT: the instances' default dependencies
# (sysinit.target, timers.target and the like) are systemd's own units,
# which verify looks for in the root as on a machine the package is
# installed on: this machine's, copied there.
with_systemd_units() {
  local root=$1 dir
  for dir in /usr/lib/systemd/system /lib/systemd/system; do
    [[ -d $dir ]] || continue
    [[ $dir == /usr/lib/systemd/system || ! $dir -ef /usr/lib/systemd/system ]] || continue
    mkdir -p "$root$dir"
    cp -a -n "$dir/." "$root$dir/"
  done
  [[ -f $root/usr/lib/systemd/system/timers.target || -f $root/lib/systemd/system/timers.target ]] ||
    skip "systemd's own units (timers.target) are not on this machine"
}

# verify_in_root WHAT ROOT PREFIX: the instances in ROOT, with systemd's own
# units added, the service naming PREFIX/bin/moralfix, and the page that
# Documentation= names looked up with man under PREFIX/share/man: the
# package's own page, not one that this machine may have.
verify_in_root() {
  local what=$1 root=$2 prefix=$3
  with_systemd_units "$root"
  MANPATH=$root$prefix/share/man verify "the units $what" --root="$root" "${units[@]}"
  MANPATH=$root$prefix/share/man verify_missing_program "the service $what" "$root$prefix/bin/moralfix" \
    "$prefix/bin/moralfix" --root="$root" "${units[0]}"
  MANPATH=$root$prefix/share/man verify_missing_program "the failure mail's service $what" \
    "$root$prefix/libexec/moralfix/mail-failure" "$prefix/libexec/moralfix/mail-failure" --root="$root" "${units[2]}"
}

case $mode in
  package)
    cpack=$2
    build=$3
    version=$4
    arch=${5:-}
    need dpkg dpkg-deb dpkg-shlibdeps file
    [[ -n $arch ]] || arch=$(dpkg --print-architecture)
    build_package "$cpack" "$build" "$version" "$arch"
    root=$scratch/root
    dpkg-deb -x "$deb" "$root"
    verify_in_root "of the Debian package" "$root" /usr
    # With the drop-ins of doc/timer.md, each where the systemctl edit
    # before it writes it.
    unit=
    n=0
    file=
    while IFS= read -r line; do
      case $line in
        "    systemctl edit "*) unit=${line#    systemctl edit } file= ;;
        "    ["*)
          n=$((n + 1))
          file=$root/etc/systemd/system/$unit.d/page-$n.conf
          mkdir -p "${file%/*}"
          echo "${line#    }" >"$file"
          ;;
        "    "*) [[ -z $file ]] || echo "${line#    }" >>"$file" ;;
        *) file= ;;
      esac
    done <"$(dirname "$0")/../../doc/timer.md"
    expect_same "drop-ins of doc/timer.md" 5 "$(find "$root/etc/systemd/system" -name 'page-*.conf' | wc -l)"
    MANPATH=$root/usr/share/man verify "the units of the Debian package with the drop-ins of doc/timer.md" \
      --root="$root" "${units[@]}"
    ;;
  rpm)
    cpack=$2
    build=$3
    version=$4
    arch=$5
    need rpm rpmbuild
    cpack_package RPM "$cpack" "$build" "moralfix-$version-1.$arch.rpm"
    root=$scratch/root
    # (--ignorearch: a cross build's RPM is for another machine than this;
    # --noscripts: its scriptlets would run inside the root, which has no
    # shell.)
    rpm --root "$root" --initdb || fail "rpm could not make a database in the scratch root"
    rpm --root "$root" -i --nodeps --ignorearch --noscripts "$package" >"$scratch/rpm.log" 2>&1 ||
      fail "rpm -i: $(cat "$scratch/rpm.log")"
    verify_in_root "of the RPM" "$root" /usr
    ;;
  tarball)
    cpack=$2
    build=$3
    version=$4
    arch=$5
    need tar gzip
    name=moralfix-$version-linux-$arch
    cpack_package TGZ "$cpack" "$build" "$name.tar.gz"
    tar -xzf "$package" -C "$scratch"
    # run_section SECTION ROOT: INSTALL's commands under that heading (its
    # indented install, mkdir, cp, printf, rm, export and systemctl lines)
    # run in the unpacked folder, with every absolute path they name under
    # ROOT; systemctl's with --root=ROOT, where enable starts nothing (no
    # --now) and the timers are not stopped, nor systemd reloaded, for no
    # systemd runs there.
    run_section() {
      local commands
      commands=$(awk -v section="$1" '/^-+$/ { here = (previous == section) } { previous = $0 }
          here && /^    (install|mkdir|cp|printf|rm|export|systemctl) /' "$scratch/$name/INSTALL" |
        sed -e '/^    systemctl /!{ s| /| "$root"/|g; s|>/|>"$root"/|g; }' -e '/^    export /s|=/|="$root"/|' \
          -e 's|^    systemctl daemon-reload$|    : systemctl daemon-reload|' \
          -e "s|^    systemctl stop 'moralfix@\\*.timer' && systemctl disable |    systemctl --root=\"\$root\" disable |" \
          -e 's|^    systemctl enable --now |    systemctl --root="$root" enable |')
      [[ -n $commands ]] || fail "INSTALL has no commands under \"$1\""
      echo "== $1, under a scratch root:"
      echo "$commands"
      (cd "$scratch/$name" && root=$2 bash -euo pipefail -c "$commands") || fail "INSTALL's commands for $1 failed"
    }
    # left_in ROOT: after INSTALL's commands to remove it, no file of
    # moralfix's is left.
    left_in() {
      run_section "Removing it" "$1"
      find "$1" -name '*moralfix*' >"$scratch/left"
      [[ -s $scratch/left ]] && fail "INSTALL's commands to remove it leave $(cat "$scratch/left")"
      return 0
    }
    run_section "In /usr/local" "$scratch/local"
    verify_in_root "in /usr/local" "$scratch/local" /usr/local
    expect_same "the timer INSTALL enables" "$scratch/local/etc/systemd/system/timers.target.wants/moralfix@srv-bbs-doors-vantorra.timer" \
      "$(find "$scratch/local/etc" -name 'moralfix@*')"
    left_in "$scratch/local"
    # The drop-ins point the services at their programs in /opt: verify
    # looks for them there, and the services' own, in /usr/local, are not in
    # this root.
    run_section "In /opt/moralfix" "$scratch/opt"
    verify_in_root "with the drop-in for /opt/moralfix" "$scratch/opt" /opt/moralfix
    left_in "$scratch/opt"
    ;;
  install)
    cmake=$2
    build=$3
    prefix="$scratch/opt/vantorra tools"
    "$cmake" --install "$build" --prefix "$prefix" >"$scratch/log" || fail "cmake --install: $(cat "$scratch/log")"
    dir=$prefix/lib/systemd/system
    # Named by path, the units are checked against this machine's systemd, and
    # the service against the program installed under the prefix.
    MANPATH=$prefix/share/man verify "the installed units" "${units[@]/#/$dir/}"
    MANPATH=$prefix/share/man verify_missing_program "the installed service" "$prefix/bin/moralfix" "$prefix/bin/moralfix" \
      "$dir/${units[0]}"
    MANPATH=$prefix/share/man verify_missing_program "the installed failure mail's service" \
      "$prefix/libexec/moralfix/mail-failure" "$prefix/libexec/moralfix/mail-failure" "$dir/${units[2]}"
    ;;
  *)
    fail "unknown mode $mode"
    ;;
esac
echo "systemd-analyze verify ${units[*]}: no fault"
