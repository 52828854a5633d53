#!/usr/bin/env bash
# The examples as installed: the unit and the crontab line call the
# installed program, systemd-analyze accepts the units and rates the service
# under 4.0, and their command lines work as the board's user and as root.
#
#   units.sh CASE BUILD_DIR MAKE_BOARD
#   units.sh --list
set -uo pipefail
source "$(dirname "$0")/lib/common.sh"
case_name=$1
build=$(realpath "$2") make_board=$(realpath "$3")
scratch=$(mktemp -d "${TMPDIR:-/tmp}/quorvelt-units-XXXXXX")
note_clocks "$scratch.clocks"
trap 'forget_clocks; cd /; rm -rf "$scratch" "$scratch.clocks"' EXIT
chmod 755 "$scratch"
cd "$scratch"
cmake --install "$build" --prefix "$scratch/usr" >/dev/null || { echo "FAIL: install"; exit 1; }
doc=$scratch/usr/share/doc/quorvelt
# The board: Quorvelt's directory and the DOS drive, owned by the board's user.
"$make_board" srv/quorvelt --days 3 --end 12-23-1991 >/dev/null
board=$scratch/srv/quorvelt

# unit_value KEY: the values of KEY= in the service, one a line.
unit_value() { sed -n "s/^$1=//p" "$doc/quorvelt.service"; }
# unit_command: the service's environment and command line, as systemd runs it.
unit_command() {
  local vars=()
  while IFS= read -r v; do vars+=("$v"); done < <(unit_value Environment)
  command=(env "${vars[@]}" QUORVELT_DRIVE_C="$scratch/srv" $(unit_value ExecStart))
}

case "$case_name" in
  installed_paths)
    [ "$(unit_value ExecStart)" = "$scratch/usr/bin/quorvelt" ] ||
      fail "ExecStart is $(unit_value ExecStart)"
    grep -qF " $scratch/usr/bin/quorvelt; }" "$doc/crontab.example" ||
      fail "the crontab line calls: $(grep quorvelt\; "$doc/crontab.example")"
    [ -x "$scratch/usr/bin/quorvelt-history" ] || fail "quorvelt-history is not installed"
    ;;
  systemd_analyze)
    need systemd-analyze
    out=$(systemd-analyze verify "$doc/quorvelt.service" "$doc/quorvelt.timer" 2>&1)
    [ $? -eq 0 ] && [ -z "$out" ] || fail "verify: $out"
    out=$(systemd-analyze verify "$doc/quorvelt-failure@.service" 2>&1)
    [ $? -eq 0 ] && [ -z "$out" ] || fail "verify the failure mailer: $out"
    level=$(systemd-analyze security --offline=true "$doc/quorvelt.service" 2>&1 |
      sed -n 's/.*Overall exposure level for quorvelt.service: \([0-9.]*\).*/\1/p')
    echo "exposure $level"
    [ -n "$level" ] && awk -v l="$level" 'BEGIN { exit !(l < 4.0) }' || fail "exposure '$level'"
    ;;
  as_user_and_root)
    # The service's command line in the board's directory, as the board's
    # user (User=) and as root without User= (the run works as the owner).
    need_root
    need setpriv
    chown -R 12345:12345 srv
    unit_command
    cd "$board"
    fake_clock "@1991-12-24 00:05:00 x500"
    setpriv --reuid 12345 --regid 12345 --clear-groups "${command[@]:0:$((${#command[@]} - 1))}" \
      "${fake[@]}" "${command[-1]}" >screen.txt 2>err.txt
    [ $? -eq 0 ] && grep -q ' Stats Bulletin Created Successfully' screen.txt ||
      fail "as the board's user: $(cat screen.txt err.txt)"
    fake_clock "@1991-12-25 00:05:00 x500"
    "${command[@]:0:$((${#command[@]} - 1))}" "${fake[@]}" "${command[-1]}" >screen.txt 2>err.txt
    [ $? -eq 0 ] && grep -q ' Stats Bulletin Created Successfully' screen.txt ||
      fail "as root: $(cat screen.txt err.txt)"
    [ "$(stat -c %u Quorvelt.Dat BLT/STATS.BLT | sort -u)" = 12345 ] ||
      fail "owners: $(stat -c '%n %u' Quorvelt.Dat BLT/STATS.BLT)"
    [ "$(stat -c %s Quorvelt.Dat)" -eq $((3 * 60 + 2 * 60)) ] || fail "the history: $(stat -c %s Quorvelt.Dat)"
    ;;
  crontab_mail)
    # The crontab line prints nothing on a good night (cron mails nothing)
    # and the log's tail on a failed one, the plain reason among it.
    line=$(sed -n 's/^5 0 \* \* \*  //p' "$doc/crontab.example")
    line=${line//\/srv\/pcboard\/quorvelt/$board}
    line=${line//QUORVELT_DRIVE_C=\/srv\/bbs/QUORVELT_DRIVE_C=$scratch/srv}
    line=${line//\\%/%}
    fake_clock "@1991-12-24 00:05:00 x500"
    mail=$("${fake[@]}" sh -c "$line")
    [ $? -eq 0 ] && [ -z "$mail" ] || fail "a good night mails: $mail"
    grep -q ' Stats Bulletin Created Successfully' "$board/quorvelt.log" || fail "log: $(cat "$board/quorvelt.log")"
    grep -q '^--- 1991-12-24 00:05:' "$board/quorvelt.log" || fail "no date line: $(head -3 "$board/quorvelt.log")"
    mv "$board/Quorvelt.cfg" "$board/away.cfg"
    mail=$("${fake[@]}" sh -c "$line")
    grep -q '^File not found' <<<"$mail" || fail "the mail lacks the screen: $mail"
    grep -qF "quorvelt: cannot open the configuration file Quorvelt.cfg ($board/Quorvelt.cfg): No such file or directory" <<<"$mail" ||
      fail "the mail lacks the reason: $mail"
    ;;
  logrotate)
    need logrotate
    sed "s|/srv/pcboard/quorvelt|$board|; s/pcboard pcboard/root root/g" "$doc/quorvelt.logrotate" >rotate.conf
    echo night >"$board/quorvelt.log"
    logrotate -f -s state rotate.conf || fail "logrotate refused the example"
    [ -f "$board/quorvelt.log.1" ] || fail "the log was not rotated"
    ;;
  *)
    echo "unknown case $case_name"
    exit 2
    ;;
esac
finish
