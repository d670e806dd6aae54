#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# One diary on two machines, kept by a real Syncthing pair: two instances on
# 127.0.0.1 only (no discovery, no relays, no NAT, no usage reports), each with
# a home folder of its own (its own state folder, so its own machine id), both
# keeping one folder that holds data.sql. Each machine writes a day of its own
# while they are cut off from each other; once they meet again, every day
# written on either is in the diary on both, with the help of
# `mossvale-admin merge` where the service set a copy aside; and, once the
# services keep no conflict copies at all, with the journal of its own
# changes that each machine keeps: the losing machine's next command puts
# its day back.
#
#   syncpair.sh MOSSVALE_ADMIN
set -Eeuo pipefail
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND" >&2' ERR

if [ $# -ne 1 ]; then
  echo "usage: $0 MOSSVALE_ADMIN" >&2
  exit 2
fi
ADMIN=$1
WORK=$(mktemp -d)
declare -A PID=() GUI=() LISTEN=() ID=()
KEY=mossvale-sync-test-key
PASSWORD='同步测试 password'

cleanup() {
  local rc=$? m
  for m in "${!PID[@]}"; do
    kill "${PID[$m]}" 2>/dev/null || true
    wait "${PID[$m]}" 2>/dev/null || true
  done
  if [ $rc -ne 0 ]; then
    for m in a b; do
      [ -s "$WORK/$m/syncthing.log" ] && { echo "--- syncthing $m:" >&2; tail -n 30 "$WORK/$m/syncthing.log" >&2; }
      [ -s "$WORK/$m/admin.log" ] && { echo "--- mossvale-admin on $m:" >&2; tail -n 30 "$WORK/$m/admin.log" >&2; }
    done
    echo "sync: FAILED" >&2
  else
    echo "sync: passed"
  fi
  rm -rf "$WORK"
}
trap cleanup EXIT

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# Runs in machine $1's home: its own state folder, its own machine id.
on() {
  local m=$1
  shift
  env -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u XDG_STATE_HOME HOME="$WORK/$m/home" "$@"
}

# mossvale-admin on machine $1 with the password on standard input.
admin() {
  local m=$1
  shift
  printf '%s\n' "$PASSWORD" | on "$m" "$ADMIN" "$@" --db "$WORK/$m/diary/data.sql" 2>>"$WORK/$m/admin.log"
}

# Writes a day on machine $1 the way the tool adds entries: a folder of
# YYYY-MM-DD.txt files imported in one transaction.
write_day() { # machine, day, text
  local in="$WORK/$1/in-$2"
  mkdir -p "$in"
  printf '%s\n' "$3" >"$in/$2.txt"
  admin "$1" import "$in" >/dev/null
}

# The days and texts of machine $1's diary, one "day text" a line.
days_on() {
  local out="$WORK/$1/out"
  rm -rf "$out"
  admin "$1" export --format text --out "$out" >/dev/null
  for f in "$out"/*.txt; do
    [ -e "$f" ] && printf '%s %s\n' "$(basename "$f" .txt)" "$(tr '\n' ' ' <"$f" | sed 's/ *$//')"
  done | sort
}

rest() { # machine, method, path
  curl -fsS -X "$2" -H "X-API-Key: $KEY" "http://127.0.0.1:${GUI[$1]}/rest/$3"
}

make_machine() {
  local m=$1
  mkdir -p "$WORK/$m/home" "$WORK/$m/diary" "$WORK/$m/st"
  on "$m" syncthing generate --home="$WORK/$m/st" >/dev/null 2>&1
  ID[$m]=$(on "$m" syncthing --home="$WORK/$m/st" --device-id)
  GUI[$m]=$(free_port)
  LISTEN[$m]=$(free_port)
  # The folder's marker, and the journal left out as the README says.
  mkdir -p "$WORK/$m/diary/.stfolder"
  printf 'data.sql-journal\n' >"$WORK/$m/diary/.stignore"
}

write_config() {
  local m=$1 other=$2
  cat >"$WORK/$m/st/config.xml" <<EOF
<configuration version="36">
    <folder id="diary" label="diary" path="$WORK/$m/diary" type="sendreceive" rescanIntervalS="3600" fsWatcherEnabled="false">
        <device id="${ID[a]}"></device>
        <device id="${ID[b]}"></device>
        <maxConflicts>10</maxConflicts>
    </folder>
    <device id="${ID[$m]}" name="$m"><address>dynamic</address></device>
    <device id="${ID[$other]}" name="$other"><address>tcp://127.0.0.1:${LISTEN[$other]}</address></device>
    <gui enabled="true" tls="false"><address>127.0.0.1:${GUI[$m]}</address><apikey>$KEY</apikey></gui>
    <options>
        <listenAddress>tcp://127.0.0.1:${LISTEN[$m]}</listenAddress>
        <globalAnnounceEnabled>false</globalAnnounceEnabled>
        <localAnnounceEnabled>false</localAnnounceEnabled>
        <relaysEnabled>false</relaysEnabled>
        <natEnabled>false</natEnabled>
        <urAccepted>-1</urAccepted>
        <crashReportingEnabled>false</crashReportingEnabled>
        <autoUpgradeIntervalH>0</autoUpgradeIntervalH>
        <startBrowser>false</startBrowser>
        <reconnectionIntervalS>1</reconnectionIntervalS>
    </options>
</configuration>
EOF
}

start() {
  local m=$1 i
  STNODEFAULTFOLDER=1 on "$m" syncthing serve --home="$WORK/$m/st" --no-browser --no-restart --no-upgrade \
    >>"$WORK/$m/syncthing.log" 2>&1 &
  PID[$m]=$!
  for i in $(seq 100); do
    rest "$m" GET system/ping >/dev/null 2>&1 && return 0
    sleep 0.2
  done
  echo "syncthing $m did not start" >&2
  return 1
}

# Asked to end, as its own GUI does: a killed instance may leave a child
# holding its database.
stop() {
  rest "$1" POST system/shutdown >/dev/null
  wait "${PID[$1]}" 2>/dev/null || true
  unset "PID[$1]"
}

# Scans both folders until both instances are idle with nothing to fetch and
# the two diaries are the same bytes.
settle() {
  local i m busy
  for i in $(seq 120); do
    busy=
    for m in a b; do
      rest "$m" POST "db/scan?folder=diary" >/dev/null 2>&1 || busy=1
      rest "$m" GET "db/status?folder=diary" 2>/dev/null |
        python3 -c 'import json, sys; s = json.load(sys.stdin); sys.exit(s["state"] != "idle" or s["needTotalItems"] != 0)' ||
        busy=1
    done
    if [ -z "$busy" ] && [ -e "$WORK/a/diary/data.sql" ] && cmp -s "$WORK/a/diary/data.sql" "$WORK/b/diary/data.sql"; then
      return 0
    fi
    sleep 0.5
  done
  echo "the two copies did not settle" >&2
  return 1
}

# Has machine $1's service look at its folder now, and waits until it has.
scanned() {
  local i
  rest "$1" POST "db/scan?folder=diary" >/dev/null
  for i in $(seq 60); do
    rest "$1" GET "db/status?folder=diary" |
      python3 -c 'import json, sys; sys.exit(json.load(sys.stdin)["state"] != "idle")' && return 0
    sleep 0.5
  done
  return 1
}

conflict_copies() { # machine
  find "$WORK/$1/diary" -maxdepth 1 -name 'data.sync-conflict-*.sql'
}

# Cut off from each other, each machine writes a day of its own, and each
# service has seen its own machine's change when they meet again.
write_while_cut_off() { # day and text on a, day and text on b
  stop b
  write_day a "$1" "$2"
  write_day b "$3" "$4"
  scanned a
  start b
  settle
}

# Both machines' diaries hold exactly the days and texts of $1.
both_hold() { # expected
  local m got
  for m in a b; do
    got=$(days_on "$m")
    if [ "$got" != "$1" ]; then
      echo "machine $m holds:" >&2
      printf '%s\n' "$got" >&2
      echo "conflict copies: $(conflict_copies a) $(conflict_copies b)" >&2
      return 1
    fi
  done
}

make_machine a
make_machine b
write_config a b
write_config b a

# The diary is made on one machine and arrives on the other.
printf '%s\n' "$PASSWORD" | on a "$ADMIN" init --db "$WORK/a/diary/data.sql" >"$WORK/a/admin.log" 2>&1
write_day a 2026-12-01 "两台电脑都有的一天"
start a
start b
settle
[ "$(days_on b)" = "2026-12-01 两台电脑都有的一天" ]

# Two versions when they meet: one set aside as a conflict copy.
write_while_cut_off 2026-12-02 "在甲电脑上写的" 2026-12-03 "在乙电脑上写的"
[ -n "$(conflict_copies a)" ]

# The service set one machine's copy aside, and carried the conflict copy to
# both. It is merged on one of them (as its owner would: merging it on both
# at once makes two new versions, and a conflict of its own); the merged
# diary travels to the other machine, and the copy, moved into the backups,
# leaves both diary folders.
for copy in $(conflict_copies a); do
  printf '%s\n' "$PASSWORD" | on a "$ADMIN" merge "$copy" --db "$WORK/a/diary/data.sql" >>"$WORK/a/admin.log" 2>&1
done
settle

expected="2026-12-01 两台电脑都有的一天
2026-12-02 在甲电脑上写的
2026-12-03 在乙电脑上写的"
both_hold "$expected"
[ -z "$(conflict_copies a)$(conflict_copies b)" ]

# Now the services keep no conflict copy: the losing machine's version of
# the diary is simply replaced. Its own journal still holds the day it wrote,
# and its next command that reads the texts puts the day back; the diary
# with both days then travels to the other machine.
for m in a b; do
  curl -fsS -X PATCH -H "X-API-Key: $KEY" -H 'Content-Type: application/json' \
    -d '{"maxConflicts": 0}' "http://127.0.0.1:${GUI[$m]}/rest/config/folders/diary" >/dev/null
done
write_while_cut_off 2026-12-04 "甲电脑的副本被换掉以前写的" 2026-12-05 "乙电脑在同一段时间写的"
[ -z "$(conflict_copies a)$(conflict_copies b)" ]
for m in a b; do
  admin "$m" stats >/dev/null
  settle
done
# It was the journal that put the day back, in either of the tool's languages.
grep -qE "are back in it|已经放回去了" "$WORK/a/admin.log" "$WORK/b/admin.log"

expected="$expected
2026-12-04 甲电脑的副本被换掉以前写的
2026-12-05 乙电脑在同一段时间写的"
both_hold "$expected"
