#!/usr/bin/env bash
# The command of moralfix-failed@.service, as its ExecStart= gives it for a
# game directory with a space and dashes, run as systemd would start it
# after a failed run: with a stand-in sendmail, it mails the failed
# instance's status and its journal lines to root (the unit's MAILTO), or
# to the address a drop-in's Environment=MAILTO= sets, under a subject
# that names the game and the machine; with no sendmail, it says so and
# ends 0. systemctl and journalctl are stand-ins too, which print what
# they were asked; a real run of them needs a running systemd.
#   failure_mail_test.sh SOURCE_DIR
source "$(dirname "$0")/common.sh"
units=$1/packaging/systemd
need systemd-escape uname tr

game="/srv/bbs/my doors/vantorra-2"
instance=$(systemd-escape --path "$game")
unit=$units/moralfix-failed@.service
grep -qxF "OnFailure=moralfix-failed@%i.service" "$units/moralfix@.service" ||
  fail "moralfix@.service does not start moralfix-failed@ of its instance on failure"

# The unit's command, its program where the sources keep it, %i the
# instance; and its MAILTO.
exec_start=$(sed -n 's/^ExecStart=//p' "$unit")
expect_same "the command of moralfix-failed@.service" "/usr/libexec/moralfix/mail-failure %i" "$exec_start"
command=("$units/mail-failure" "$instance")
mailto=$(sed -n 's/^Environment=MAILTO=//p' "$unit")
expect_same "the unit's MAILTO" root "$mailto"

# Stand-ins: each writes its arguments, and sendmail its input too, to a
# file of its own in $scratch; systemctl and journalctl print a line that
# names what they were asked about.
mkdir -p "$scratch/mail" "$scratch/nomail"
for tool in systemctl journalctl; do
  printf '#!/bin/sh\necho "$*" >"$LOG/%s.args"\necho "%s says: $*"\n' "$tool" "$tool" >"$scratch/mail/$tool"
done
# (status ends 3 for a failed unit.)
printf 'exit 3\n' >>"$scratch/mail/systemctl"
printf '#!/bin/sh\necho "$*" >"$LOG/sendmail.args"\ncat >"$LOG/sendmail.in"\n' >"$scratch/mail/sendmail"
cp "$scratch/mail/systemctl" "$scratch/mail/journalctl" "$scratch/nomail/"
chmod +x "$scratch"/mail/* "$scratch"/nomail/*

# run PATH MAILTO [INSTANCE]: the command with that PATH and MAILTO (for
# another instance); its status, its output in $scratch/out.
run() {
  rm -f "$scratch"/*.args "$scratch"/sendmail.in
  local status=0
  env -i LOG="$scratch" PATH="$1" MAILTO="$2" "${command[0]}" "${3:-${command[1]}}" >"$scratch/out" 2>&1 || status=$?
  echo "$status"
}

tools_path=$(dirname "$(command -v systemd-escape)"):$(dirname "$(command -v uname)"):$(dirname "$(command -v tr)")
for to in root sysop@example.org; do
  status=$(run "$scratch/mail:$tools_path" "$to")
  expect_same "status of the failure mail to $to" 0 "$status"
  expect_same "what it printed" "" "$(cat "$scratch/out")"
  expect_same "sendmail's arguments" "-i -- $to" "$(cat "$scratch/sendmail.args")"
  # (The head's lines, each ended with a bar, the empty one after them too.)
  expect_same "the mail's head" "To: $to|
Subject: moralfix failed in $game on $(uname -n)|
|" "$(sed -n '1,3s/$/|/p' "$scratch/sendmail.in")"
  expect_same "what systemctl was asked" "status --full --no-pager --lines=0 -- moralfix@$instance.service" \
    "$(cat "$scratch/systemctl.args")"
  expect_same "what journalctl was asked" "--no-pager --lines=50 --unit=moralfix@$instance.service" \
    "$(cat "$scratch/journalctl.args")"
  for said in "The run of moralfix in $game failed." "systemctl says: status" "journalctl says: --no-pager"; do
    grep -qF -- "$said" "$scratch/sendmail.in" || fail "the mail does not say \"$said\":
$(cat "$scratch/sendmail.in")"
  done
done

# A line end in the game's path stays in the subject's line: no header of
# the path's own.
status=$(run "$scratch/mail:$tools_path" root "$(systemd-escape --path $'/srv/bbs/x\nBcc: everyone')")
expect_same "status of the failure mail of a path with a line end" 0 "$status"
expect_same "the subject of a path with a line end" "Subject: moralfix failed in /srv/bbs/x?Bcc: everyone on $(uname -n)" \
  "$(sed -n 2p "$scratch/sendmail.in")"
grep -q '^Bcc' "$scratch/sendmail.in" && fail "a line end in the path made a header of its own"

# No sendmail on the PATH (this machine's, if it has one, left off it): it
# says so, asks nothing of systemd, and ends 0.
status=$(run "$scratch/nomail" root)
expect_same "status where there is no sendmail" 0 "$status"
expect_same "what it says where there is no sendmail" \
  "no sendmail here: the failure of moralfix@$instance.service is mailed to nobody (systemctl status moralfix@$instance.service shows it)" \
  "$(cat "$scratch/out")"
[[ -e $scratch/systemctl.args || -e $scratch/journalctl.args ]] && fail "without sendmail it still asked systemd"
echo "the failure mail goes to its address with the failed run's status and journal, and without sendmail ends 0"
