#!/usr/bin/env bash
# systemd's own checker on the template service and timer, instantiated for a
# game directory as a sysop enables them, with the program where the service
# names it (systemd-analyze verify finds a missing one):
#   systemd_units_test.sh package CPACK BUILD_DIR VERSION [ARCH]
#     the units of the Debian package, unpacked into a scratch root
#   systemd_units_test.sh install CMAKE BUILD_DIR
#     the units that cmake --install puts under a prefix with a space in it
source "$(dirname "$0")/common.sh"
mode=$1

need systemd-analyze systemd-escape man
instance=$(systemd-escape --path /srv/bbs/doors/vantorra)
units=("moralfix@$instance.service" "moralfix@$instance.timer")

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
    # The instances' default dependencies (sysinit.target, timers.target and
    # the like) are systemd's own units, which verify looks for in the root
    # as on a machine the package is installed on.
    for dir in /usr/lib/systemd/system /lib/systemd/system; do
      [[ -d $dir ]] || continue
      [[ $dir == /usr/lib/systemd/system || ! $dir -ef /usr/lib/systemd/system ]] || continue
      mkdir -p "$root$dir"
      cp -a -n "$dir/." "$root$dir/"
    done
    [[ -f $root/usr/lib/systemd/system/timers.target || -f $root/lib/systemd/system/timers.target ]] ||
      skip "systemd's own units (timers.target) are not on this machine"
    # Documentation= names the manual page, which verify looks up with man:
    # the package's own page, not one that this machine may have.
    MANPATH=$root/usr/share/man verify "the packaged units" --root="$root" "${units[@]}"
    MANPATH=$root/usr/share/man verify_missing_program "the packaged service" "$root/usr/bin/moralfix" /usr/bin/moralfix \
      --root="$root" "${units[0]}"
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
    ;;
  *)
    fail "unknown mode $mode"
    ;;
esac
echo "systemd-analyze verify ${units[*]}: no fault"
