#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Mossvale as a user meets it: the built program in a folder of its own, a
# diary made by mossvale-admin, a real X server (Xvfb), real clicks and key
# presses. After each step the diary file is checked with the sqlite3 program,
# and a picture of the screen is kept.
#
#   e2e.sh MOSSVALE MOSSVALE_ADMIN SCREENSHOT_FOLDER
set -Eeuo pipefail
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND" >&2' ERR

if [ $# -ne 3 ]; then
  echo "usage: $0 MOSSVALE MOSSVALE_ADMIN SCREENSHOT_FOLDER" >&2
  exit 2
fi

# A fixed screen, so that the centred windows land where the test expects,
# on an X server of the test's own.
if [ -z "${MOSSVALE_E2E_XVFB:-}" ]; then
  export MOSSVALE_E2E_XVFB=1
  exec "$(dirname "$0")/../with-xvfb.sh" -screen 1024x768x24 "$0" "$@"
fi

HERE=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=xdrive.sh
. "$HERE/xdrive.sh"
# shellcheck source=calendar.sh
. "$HERE/calendar.sh"

MOSSVALE=$1
ADMIN=$2
SHOT_DIR=$3
rm -rf "$SHOT_DIR"
mkdir -p "$SHOT_DIR"

WORK=$(mktemp -d)
APP_PID=
cleanup() {
  local rc=$?
  if [ -n "$APP_PID" ] && kill -0 "$APP_PID" 2>/dev/null; then
    kill "$APP_PID" 2>/dev/null || true
    wait "$APP_PID" 2>/dev/null || true
  fi
  if [ $rc -ne 0 ] && [ -s "$WORK/program.log" ]; then
    echo "--- what the program printed:" >&2
    tail -n 40 "$WORK/program.log" >&2
  fi
  rm -rf "$WORK"
  if [ $rc -eq 0 ]; then echo "e2e: passed; pictures in $SHOT_DIR"; else echo "e2e: FAILED; pictures in $SHOT_DIR" >&2; fi
}
trap cleanup EXIT

export LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb HOME="$WORK/home" XDG_RUNTIME_DIR="$WORK/runtime"
unset XDG_DATA_HOME XDG_CONFIG_HOME # the user's data and configuration folders are in $HOME
mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
TODAY=$(date +%F)

# --- The program and its diary ------------------------------------------------

start_program() {
  "$1/mossvale" >>"$WORK/program.log" 2>&1 &
  APP_PID=$!
}

program_ended() {
  [ ! -e "/proc/$APP_PID" ] || [ "$(awk '{print $3}' "/proc/$APP_PID/stat" 2>/dev/null)" = Z ]
}

stop_program() {
  kill "$APP_PID" 2>/dev/null || true
  wait "$APP_PID" 2>/dev/null || true
  APP_PID=
}

DB="$WORK/diary/data.sql"
# Waits for the program's own lock, as the program waits for others (5 s).
sql() {
  sqlite3 -batch -noheader -cmd ".timeout 5000" "$DB" "$1"
}

expect_sql() {
  local got
  got=$(sql "$1") || fail "sqlite3 could not read the diary: $1"
  [ "$got" = "$2" ] || fail "$3: '$1' gave '$got', expected '$2'"
}

hex_of() {
  printf '%s' "$1" | od -An -tx1 -v | tr -d ' \n' | tr 'a-f' 'A-F'
}

# The texts are sealed in the file: today's entry is read back through
# mossvale-admin with the password ($1), and its words must not lie in the file.
expect_today_text() {
  rm -rf "$WORK/out"
  printf '%s\n' "$1" | "$ADMIN" export --db "$DB" --format text --out "$WORK/out" 2>>"$WORK/admin.log" ||
    fail "mossvale-admin export failed: $(cat "$WORK/admin.log")"
  [ "$(od -An -tx1 -v "$WORK/out/$TODAY.txt" | tr -d ' \n' | tr 'a-f' 'A-F')" = "$(hex_of "$2")" ] || fail "$3"
  grep -aqF "${2%%$'\n'*}" "$DB" && fail "today's entry lies in the file in the clear"
  return 0
}

# --- A missing diary ------------------------------------------------------------

step "without a diary the program offers to create one; cancelled, it creates nothing"
mkdir "$WORK/empty"
cp "$MOSSVALE" "$WORK/empty/mossvale"
start_program "$WORK/empty"
answer_message_box missing-file Escape
still_there form3_window "the password window went away after the offer was cancelled"
nothing_created() {
  [ "$(ls -A "$WORK/empty")" = mossvale ] || fail "the program created files: $(ls -A "$WORK/empty")"
  [ ! -e "$HOME/.local/share/Mossvale" ] || fail "the program created $(find "$HOME/.local/share/Mossvale")"
  [ ! -e "$HOME/.local/state/Mossvale" ] || fail "the program created $(find "$HOME/.local/state/Mossvale")"
}
nothing_created
stop_program
nothing_created

# --- A new diary ------------------------------------------------------------------

step "mossvale-admin init makes the diary"
FIRST_PASSWORD=moss-pass-1
NEW_PASSWORD=Vale-Pass-2
mkdir "$WORK/diary"
cp "$MOSSVALE" "$WORK/diary/mossvale"
printf '%s\n' "$FIRST_PASSWORD" | "$ADMIN" init --db "$DB" >"$WORK/admin.log" 2>&1 ||
  fail "mossvale-admin init failed: $(cat "$WORK/admin.log")"
expect_sql "select count(*) from yz" 0 "a new diary has no entries"
expect_sql "select count(*), substr(pass, 1, 10) from admin" '1|$mossvale$' "a new diary keeps one key envelope"
FIRST_HASH=$(sql "select pass from admin")

# --- The password window --------------------------------------------------------

step "the password window opens first"
start_program "$WORK/diary"
form3=$(wait_window form3_window "the password window")
shoot password-window

step "an empty password is refused"
click_in "$form3" 112 88
answer_message_box empty-password
still_there form3_window "the password window went away after an empty password"

step "a wrong password is refused, keypad Enter checking it as the Enter label does"
click_in "$form3" 108 57
type_to "$form3" "not-the-password"
shoot wrong-password-typed
keys_to "$form3" KP_Enter
answer_message_box wrong-password
still_there form3_window "the password window went away after a wrong password"
no_form1 || fail "a wrong password opened the main window"
expect_sql "select pass from admin" "$FIRST_HASH" "a refused password changed the file"

step "the right password and Return open the main window, after the opening message"
click_in "$form3" 108 57
keys_to "$form3" ctrl+a BackSpace
type_to "$form3" "$FIRST_PASSWORD"
keys_to "$form3" Return
wait_window box_window "the today-not-written message" >/dev/null
no_form1 || fail "the main window showed before its opening message was closed"
no_form3 || fail "the password window stayed open"
answer_message_box today-not-written
form1=$(wait_window form1_window "the main window")
shoot main-window

step "a second start on the open diary brings its window forward and ends, without a window of its own"
FIRST_PID=$APP_PID
start_program "$WORK/diary"
poll 10000 program_ended || fail "the second copy did not end"
no_box || fail "the second copy showed a message box"
wait "$APP_PID" || fail "the second copy ended with status $?"
no_form3 || fail "the second copy showed a password window"
APP_PID=$FIRST_PID
still_there form1_window "the first copy's main window went away"
# The lock is this machine's, in its state folder; a sync service carrying the
# diary's folder elsewhere finds the diary and its backups alone.
compgen -G "$HOME/.local/state/Mossvale/data.sql-*.lock" >/dev/null || fail "no lock in the state folder"
poll 10000 compgen -G "$WORK/diary/backups/data-*.sql" >/dev/null || fail "no backup was made after the password"
beside=$(ls -A "$WORK/diary" | tr '\n' ' ')
[ "$beside" = "backups data.sql mossvale " ] || fail "beside the diary: $beside"

# --- Writing today's entry --------------------------------------------------------

step "writing today's entry in the new entry window"
click_in "$form1" 368 72
form2=$(wait_window form2_window "the new entry window")
click_in "$form2" 150 100
# Typed texts stay ASCII: xdotool types a character missing from the keyboard
# map by remapping a key for a moment, and on a busy machine the program may
# read the key after the map has changed back. Chinese texts through the real
# widgets are covered by the QtTest suites.
ENTRY_LINE1="Mossvale e2e: a fine day"
ENTRY_LINE2="second line."
type_to "$form2" "$ENTRY_LINE1"
keys_to "$form2" Return
type_to "$form2" "$ENTRY_LINE2"
shoot new-entry-typed
click_in "$form2" 192 211
wait_gone no_form2 "the new entry window"
ENTRY="$ENTRY_LINE1"$'\n'"$ENTRY_LINE2"
expect_sql "select count(*), date from yz" "1|$TODAY 00:00:00" "today's entry was not added once, at midnight"
expect_today_text "$FIRST_PASSWORD" "$ENTRY" "today's entry was not stored as typed"
shoot entry-saved

# --- Loading today through the calendar -------------------------------------------

step "opening the calendar and taking today"
click_in "$form1" 514 215
click_day_on_calendar "$form1" "$TODAY" "$WORK/calendar.png"
poll 5000 eval '! calendar_shows_selection "$form1" "$WORK/calendar.png"' ||
  fail "the calendar stayed open after a click on a day"
shoot today-taken

step "the go label loads today's entry"
click_in "$form1" 512 256
# No wait for a message that should not come: the overwrite that follows
# proves the load (a box left up would take its keys and its click).
if box_window >/dev/null; then
  shoot unexpected-message
  fail "loading today showed a message: today was not taken or not found"
fi
shoot today-loaded
expect_sql "select count(*) from yz" 1 "loading a day changed the diary"

# --- Overwriting and deleting ----------------------------------------------------

step "overwriting the loaded entry"
# The text typed at the end of what the go label loaded: the stored text then
# proves the load as well as the overwrite.
click_in "$form1" 160 260
keys_to "$form1" ctrl+End
type_to "$form1" " (edited)"
click_in "$form1" 452 72
answer_message_box modified
expect_sql "select count(*), date from yz" "1|$TODAY 00:00:00" "overwriting moved or added an entry"
expect_today_text "$FIRST_PASSWORD" "$ENTRY (edited)" "the overwrite did not store the text area"

step "deleting asks first: Escape answers 取消 and keeps the entry"
click_in "$form1" 548 72
answer_message_box delete-question Escape
if poll 1000 box_window >/dev/null; then
  shoot unexpected-message
  fail "取消 was answered by a message"
fi
expect_sql "select count(*) from yz" 1 "取消 deleted the entry"

step "deleting the loaded entry, answering 删除"
click_in "$form1" 548 72
answer_message_box delete-question-again Tab space
answer_message_box deleted
expect_sql "select count(*) from yz" 0 "the entry was not deleted"
grep -aq "second line." "$DB" && fail "the deleted entry's text still lies in the file"

# --- Changing the password --------------------------------------------------------

step "changing the password"
click_in "$form1" 552 312
box=$(wait_window box_window "the old password prompt")
type_to "$box" "$FIRST_PASSWORD"
shoot old-password-prompt
keys_to "$box" Return
wait_gone "window_closed $box" "the old password prompt"
box=$(wait_window box_window "the new password prompt")
type_to "$box" "$NEW_PASSWORD"
shoot new-password-prompt
keys_to "$box" Return
wait_gone "window_closed $box" "the new password prompt"
# Typed twice: a typo would lock the diary.
box=$(wait_window box_window "the second new password prompt")
type_to "$box" "$NEW_PASSWORD"
shoot new-password-again-prompt
keys_to "$box" Return
wait_gone no_box "the second new password prompt"
# A new key is derived and every text sealed anew before the change is stored.
poll 5000 eval '[ "$(sql "select pass from admin" 2>/dev/null)" != "$FIRST_HASH" ]' || fail "the password did not change"
expect_sql "select count(*), substr(pass, 1, 10) from admin" '1|$mossvale$' "the new password is not kept in an envelope"
grep -aq "$NEW_PASSWORD" "$DB" && fail "the new password lies in the file in the clear"

# --- Closing, and the new password at the next start -----------------------------

step "the close label ends the program"
click_in "$form1" 560 24
poll 10000 program_ended || fail "the program did not end after the close label"
wait "$APP_PID" || fail "the program ended with status $?"
APP_PID=

step "Escape in the password window ends the program"
start_program "$WORK/diary"
form3=$(wait_window form3_window "the password window")
keys_to "$form3" Escape
poll 10000 program_ended || fail "the program did not end after Escape"
wait "$APP_PID" || fail "the program ended with status $?"
APP_PID=

step "the next start takes the new password and not the old one"
start_program "$WORK/diary"
form3=$(wait_window form3_window "the password window")
click_in "$form3" 108 57
type_to "$form3" "$FIRST_PASSWORD"
click_in "$form3" 112 88
answer_message_box old-password-refused
no_form1 || fail "the old password still opens the diary"
click_in "$form3" 108 57
keys_to "$form3" ctrl+a BackSpace
type_to "$form3" "$NEW_PASSWORD"
click_in "$form3" 112 88
answer_message_box new-password-opens
form1=$(wait_window form1_window "the main window")
shoot main-window-again
expect_sql "select count(*) from yz" 0 "opening changed the entries"

# --- Every action again, from the keyboard alone ----------------------------------

step "ctrl+n opens the new entry window; Tab, typing, shift+Tab and Return save"
keys_to "$form1" ctrl+n
form2=$(wait_window form2_window "the new entry window")
# The save button has the focus; the text area is two Tabs on, and shift+Tab
# leaves it again.
keys_to "$form2" Tab Tab
KEY_ENTRY="Written from the keyboard"
type_to "$form2" "$KEY_ENTRY"
shoot new-entry-by-keys
keys_to "$form2" shift+Tab shift+Tab Return
wait_gone no_form2 "the new entry window"
expect_sql "select count(*), date from yz" "1|$TODAY 00:00:00" "ctrl+n did not add today's entry once, at midnight"
expect_today_text "$NEW_PASSWORD" "$KEY_ENTRY" "today's entry was not stored as typed"

step "ctrl+g opens the calendar; Page_Down, the arrows and Return take today"
keys_to "$form1" ctrl+g
poll 10000 calendar_shows_selection "$form1" "$WORK/calendar.png" ||
  fail "ctrl+g did not open the calendar on its first day"
# Page_Down turns a month on the same day of the month, the arrows move a day.
MONTHS=$(months_between "$CALENDAR_FIRST_DAY" "$TODAY")
DAYS=$((10#${TODAY:8:2} - 10#${CALENDAR_FIRST_DAY:8:2}))
((MONTHS > 0)) && keys_to "$form1" --repeat "$MONTHS" --delay 5 Page_Down
((DAYS > 0)) && keys_to "$form1" --repeat "$DAYS" --delay 5 Right
((DAYS < 0)) && keys_to "$form1" --repeat $((-DAYS)) --delay 5 Left
shoot calendar-on-today-by-keys
keys_to "$form1" Return
poll 5000 eval '! calendar_shows_selection "$form1" "$WORK/calendar.png"' ||
  fail "the calendar stayed open after Return"

step "ctrl+Return loads today's entry"
keys_to "$form1" ctrl+Return
# No wait for a message that should not come: the overwrite that follows
# proves the load (a box left up would take its keys and its click).
if box_window >/dev/null; then
  shoot unexpected-message
  fail "loading today showed a message: today was not taken or not found"
fi
shoot today-loaded-by-keys

step "ctrl+s overwrites the loaded entry"
# Today's day was taken and loaded only if the text typed at the end of the
# text area lands after the stored entry.
keys_to "$form1" ctrl+End
type_to "$form1" " (edited by keys)"
keys_to "$form1" ctrl+s
answer_message_box modified-by-keys
expect_today_text "$NEW_PASSWORD" "$KEY_ENTRY (edited by keys)" "ctrl+s did not store the text area"

step "ctrl+shift+d deletes the loaded entry, once asked"
keys_to "$form1" ctrl+shift+d
answer_message_box delete-question-by-keys Tab space
answer_message_box deleted-by-keys
expect_sql "select count(*) from yz" 0 "ctrl+shift+d did not delete the entry"

step "ctrl+p changes the password"
SECOND_HASH=$(sql "select pass from admin")
keys_to "$form1" ctrl+p
box=$(wait_window box_window "the old password prompt")
type_to "$box" "$NEW_PASSWORD"
keys_to "$box" Return
wait_gone "window_closed $box" "the old password prompt"
box=$(wait_window box_window "the new password prompt")
type_to "$box" "Keys-Pass-3"
keys_to "$box" Return
wait_gone "window_closed $box" "the new password prompt"
box=$(wait_window box_window "the second new password prompt")
type_to "$box" "Keys-Pass-3"
keys_to "$box" Return
wait_gone no_box "the second new password prompt"
poll 5000 eval '[ "$(sql "select pass from admin" 2>/dev/null)" != "$SECOND_HASH" ]' ||
  fail "ctrl+p did not change the password"

step "ctrl+q ends the program"
keys_to "$form1" ctrl+q
poll 10000 program_ended || fail "the program did not end after ctrl+q"
wait "$APP_PID" || fail "the program ended with status $?"
APP_PID=
expect_sql "select count(*) from yz" 0 "closing changed the entries"
