# On erase (not on an upgrade): every game's timer and any run of the
# service are stopped where systemd runs, and every instance's link goes,
# as the systemd RPM macros' %systemd_preun does for a package's units (a
# template's disable takes every instance's link). A run stopped ends with
# 255 at its next step, losing nothing.
if [ "$1" -eq 0 ]; then
    if [ -d /run/systemd/system ]; then
        systemctl stop 'moralfix@*.timer' 'moralfix@*.service' >/dev/null 2>&1 || :
    fi
    systemctl --no-reload disable moralfix@.timer >/dev/null 2>&1 || :
fi
