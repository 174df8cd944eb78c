#!/usr/bin/env bash
# A package's whole life with systemd, offline: installed into a scratch
# root, two games' timers enabled there as a sysop enables them (one in a
# folder with a space and dashes), then removed and purged (the Debian
# package) or erased (the RPM). Its scripts run as their package manager
# runs them: dpkg --root with --force-script-chrootless, which hands them
# the root in DPKG_ROOT; the RPM's scriptlets (rpm -qp --scripts) with a
# systemctl that works on the scratch root. No link of a timer may be left,
# and nothing may fail. Then the scripts once more, where systemd runs (a
# /run/systemd/system of their own, in a private mount namespace) with a
# systemctl that fails: they stop every timer and run of the service, ask
# for a reload, and still end 0.
#   removal_test.sh deb CPACK BUILD_DIR VERSION [ARCH]
#   removal_test.sh rpm CPACK BUILD_DIR VERSION ARCH
source "$(dirname "$0")/common.sh"
kind=$1
cpack=$2
build=$3
version=$4
arch=${5:-}

need systemctl systemd-escape
root=$scratch/root
games=(/srv/bbs/doors/vantorra "/srv/bbs/my doors/vantorra-2")

# enable_timers: the two games' timers enabled in the scratch root, their
# links there.
enable_timers() {
  local game
  for game in "${games[@]}"; do
    systemctl --root="$root" enable "moralfix@$(systemd-escape --path "$game").timer" >>"$scratch/enable.log" 2>&1 ||
      fail "systemctl --root enable: $(cat "$scratch/enable.log")"
  done
  expect_same "links of the enabled timers" 2 "$(find "$root/etc/systemd/system" -name 'moralfix@*.timer' | wc -l)"
}
# links_left: every link of a timer that is still in the scratch root.
links_left() {
  find "$root/etc" -name 'moralfix@*' 2>/dev/null | LC_ALL=C sort
}

# A fake systemctl on the PATH that logs its arguments to $scratch/calls
# and fails; and where_systemd_runs COMMAND...: COMMAND with it, in a mount
# namespace whose /run/systemd/system is there, as on a booted system (and
# where no policy-rc.d of a container's says that nothing may be started
# or stopped).
mkdir -p "$scratch/fake"
cat >"$scratch/fake/systemctl" <<'FAKE'
#!/bin/sh
echo "systemctl $*" >>"$CALLS"
exit 1
FAKE
printf '#!/bin/sh\nexit 0\n' >"$scratch/fake/policy-rc.d"
chmod +x "$scratch/fake/systemctl" "$scratch/fake/policy-rc.d"
where_systemd_runs() {
  CALLS=$scratch/calls POLICY=$scratch/fake/policy-rc.d PATH="$scratch/fake:$PATH" unshare -m sh -c \
    'mount -t tmpfs tmpfs /run && mkdir -p /run/systemd/system &&
     { [ ! -e /usr/sbin/policy-rc.d ] || mount --bind "$POLICY" /usr/sbin/policy-rc.d; } && exec "$@"' sh "$@"
}
check_systemd_runs() {
  need unshare mount
  [[ $(id -u) == 0 ]] || { echo "not root: the scripts are not run where systemd runs"; return 0; }
  unshare -m true 2>/dev/null || { echo "no mount namespace here: the scripts are not run where systemd runs"; return 0; }
  : >"$scratch/calls"
  local script status
  for script in "$@"; do
    status=0
    where_systemd_runs $script || status=$?
    expect_same "status of $script where systemd runs and systemctl fails" 0 "$status"
  done
}

case $kind in
  deb)
    need dpkg dpkg-deb
    [[ -n $arch ]] || arch=$(dpkg --print-architecture)
    build_package "$cpack" "$build" "$version" "$arch"
    mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
    touch "$root/var/lib/dpkg/status"
    # The scratch root holds no other package: the libraries that a build
    # linked dynamically (the sanitizers') depends on are not there to be had.
    dpkg_root() {
      dpkg --root="$root" --force-script-chrootless --force-architecture --force-depends --log=/dev/null "$@" >>"$scratch/dpkg.log" 2>&1 ||
        fail "dpkg $*: $(cat "$scratch/dpkg.log")"
    }
    dpkg_root -i "$deb"
    enable_timers
    # Removed, the timers stay enabled, as a package's settings do until it
    # is purged; purged, none is left.
    dpkg_root -r moralfix
    expect_same "links after dpkg -r (kept until the purge)" 2 "$(links_left | wc -l)"
    dpkg_root -P moralfix
    expect_same "links after dpkg -P" "" "$(links_left)"
    # Purged at once from installed, too.
    dpkg_root -i "$deb"
    enable_timers
    dpkg_root -P moralfix
    expect_same "links after dpkg -P of the installed package" "" "$(links_left)"
    expect_same "files of moralfix left in the root" "" "$(find "$root" -name '*moralfix*' | LC_ALL=C sort)"

    # The maintainer scripts as dpkg runs them on this system's own root.
    mkdir "$scratch/control"
    dpkg-deb -e "$deb" "$scratch/control"
    check_systemd_runs "$scratch/control/postinst configure" "$scratch/control/prerm remove" \
      "$scratch/control/postrm remove"
    if [[ -s $scratch/calls ]]; then
      expect_same "what the scripts ask of systemd" "systemctl --system daemon-reload
systemctl stop moralfix@*.timer moralfix@*.service
systemctl --system daemon-reload" "$(cat "$scratch/calls")"
    fi
    ;;
  rpm)
    need rpm rpmbuild
    cpack_package RPM "$cpack" "$build" "moralfix-$version-1.$arch.rpm"
    # The scriptlets, each in a file of its own.
    rpm -qp --scripts "$package" | awk -v dir="$scratch" '
      / scriptlet \(using \/bin\/sh\):$/ { file = dir "/" $1 ".sh"; next }
      file { print > file }'
    for scriptlet in postinstall preuninstall postuninstall; do
      [[ -s $scratch/$scriptlet.sh ]] || fail "the RPM has no $scriptlet scriptlet"
    done
    # systemctl as rpm --root would leave the scriptlets to find it, working
    # on the scratch root.
    mkdir -p "$scratch/rooted"
    printf '#!/bin/sh\nexec %q --root=%q "$@"\n' "$(command -v systemctl)" "$root" >"$scratch/rooted/systemctl"
    chmod +x "$scratch/rooted/systemctl"
    scriptlet() { # scriptlet NAME ARGUMENT
      PATH="$scratch/rooted:$PATH" sh -e "$scratch/$1.sh" "$2" >>"$scratch/scriptlets.log" 2>&1 ||
        fail "the $1 scriptlet ($2) failed: $(cat "$scratch/scriptlets.log")"
    }
    rpm --root "$root" --initdb || fail "rpm could not make a database in the scratch root"
    rpm --root "$root" -i --nodeps --ignorearch --noscripts "$package" >"$scratch/rpm.log" 2>&1 ||
      fail "rpm -i: $(cat "$scratch/rpm.log")"
    scriptlet postinstall 1
    enable_timers
    # An upgrade ($1 is 1: another version stays) leaves the timers enabled.
    scriptlet preuninstall 1
    expect_same "links after an upgrade's preuninstall" 2 "$(links_left | wc -l)"
    scriptlet preuninstall 0
    rpm --root "$root" -e --noscripts moralfix >"$scratch/rpm.log" 2>&1 || fail "rpm -e: $(cat "$scratch/rpm.log")"
    scriptlet postuninstall 0
    expect_same "links after rpm -e" "" "$(links_left)"

    check_systemd_runs "sh -e $scratch/postinstall.sh 1" "sh -e $scratch/preuninstall.sh 0" \
      "sh -e $scratch/postuninstall.sh 0"
    if [[ -s $scratch/calls ]]; then
      expect_same "what the scriptlets ask of systemd" "systemctl daemon-reload
systemctl stop moralfix@*.timer moralfix@*.service
systemctl --no-reload disable moralfix@.timer
systemctl daemon-reload" "$(cat "$scratch/calls")"
    fi
    ;;
  *)
    fail "unknown kind $kind"
    ;;
esac
echo "no timer's link is left, and no script failed"
