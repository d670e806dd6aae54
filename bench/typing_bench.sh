#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Typing: the time from a key press to its glyph in the main window's text
# area, with a draft written after every key press (sealed, synced and
# renamed on the draft thread) and with drafts off. Both windows stand side by
# side and take the keys in turn, so that other work on the machine weighs on
# both alike. Needs an X server ($DISPLAY).
#
#   typing_bench.sh BUILD_FOLDER [ROUNDS [KEYS]]
#
# Prints ROW lines for scripts/bench.sh.
set -euo pipefail

BUILD=$(cd "$1" && pwd)
ROUNDS=${2:-3}
KEYS=${3:-100}
HERE=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=benchlib.sh
. "$HERE/benchlib.sh"

start_bench "$BUILD"
# The window without drafts gets a diary of its own.
prepare_diary_folder "$WORK/plain" "$BUILD/mossvale" "$BUILD/mossvale-admin" "$PASSWORD"

# This machine's draft of the diary in the folder $1: in the state folder,
# named after the diary's full path (store/machinestate.h).
draft_of() {
  local full
  full=$(realpath "$1/data.sql")
  echo "$XDG_STATE_HOME/Mossvale/data.sql-$(printf '%s' "$full" | b2sum -l 128 | cut -c1-16).draft"
}
DRAFT_ON=$(draft_of "$WORK/diary")
DRAFT_OFF=$(draft_of "$WORK/plain")

on=() off=()

# One round: both windows afresh, KEYS keys each. Each text area (313 x 289
# pixels at 8, 120) stays clear of the other window, whichever lies on top:
# one window at the top left corner, the other 400 pixels to the right and
# 320 down; the two change places from round to round ($1 odd or even).
round() {
  local on_pid off_pid on_window off_window index ms first second
  "$BUILD/mossvale-typing" "$WORK/diary" on <<<"$PASSWORD" >/dev/null 2>&1 &
  on_pid=$!
  "$BUILD/mossvale-typing" "$WORK/plain" off <<<"$PASSWORD" >/dev/null 2>&1 &
  off_pid=$!
  PIDS+=("$on_pid" "$off_pid")
  on_window=$(wait_window_of_pid "$on_pid" 602 430)
  off_window=$(wait_window_of_pid "$off_pid" 602 430)
  if [ $(($1 % 2)) -eq 1 ]; then first=$on_window second=$off_window; else first=$off_window second=$on_window; fi
  xdotool windowmove "$first" 0 0 windowmove "$second" 400 320
  sleep 0.5
  while read -r index ms; do
    if [ "$index" = 0 ]; then on+=("$ms"); else off+=("$ms"); fi
  done < <("$WATCH" keys "$KEYS" 40 8 120 313 289 "$on_window" "$off_window")
  stop_process "$on_pid"
  stop_process "$off_pid"
  if [ ! -e "$DRAFT_ON" ] || [ -e "$DRAFT_OFF" ]; then
    echo "typing_bench: the drafts were not written as asked" >&2
    exit 1
  fi
  rm -f "$DRAFT_ON"
}

for r in $(seq "$ROUNDS"); do
  round "$r"
  echo "typing round $r of $ROUNDS done" >&2
done

p99() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { i = int(NR * 0.99); if (i < 1) i = 1; print v[i] }'; }

echo "typing: ${#on[@]} key presses with drafts, ${#off[@]} without" >&2
m=$(median "${on[@]}") f=$(median "${off[@]}")
row "typing" "key press to glyph, draft after every key / drafts off, ms (median of ${#on[@]})" "$m" "$f" "$(ratio "$m" "$f")" "<= 1.05x"
m=$(p99 "${on[@]}") f=$(p99 "${off[@]}")
row "typing" "key press to glyph, draft after every key / drafts off, ms (99th percentile)" "$m" "$f" "$(ratio "$m" "$f")" "-"
