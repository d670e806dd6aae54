#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Typing: the time from a key press to its glyph in the main window's text
# area, with a draft written after every key press (sealed, synced and
# renamed on the draft thread) and with drafts off, run alternately. Needs an
# X server ($DISPLAY).
#
#   typing_bench.sh BUILD_FOLDER [ROUNDS [KEYS]]
#
# Prints ROW lines for scripts/bench.sh.
set -euo pipefail

BUILD=$(cd "$1" && pwd)
ROUNDS=${2:-4}
KEYS=${3:-60}
HERE=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=benchlib.sh
. "$HERE/benchlib.sh"

start_bench "$BUILD"

on=() off=()

# Types KEYS keys into a fresh main window with drafts $1; prints the times.
type_into() {
  local pid window
  "$BUILD/mossvale-typing" "$WORK/diary" "$1" <<<"$PASSWORD" >/dev/null 2>&1 &
  pid=$!
  PIDS+=("$pid")
  window=$(wait_window_of_pid "$pid" 602 430)
  sleep 0.5
  # The text area: 313 x 289 pixels at (8, 120).
  "$WATCH" keys "$window" 8 120 313 289 "$KEYS" 40
  stop_process "$pid"
  if [ "$1" = on ] && [ ! -e "$WORK/diary/data.sql.draft" ]; then
    echo "typing_bench: no draft was written" >&2
    exit 1
  fi
  rm -f "$WORK/diary/data.sql.draft"
}

# Each round in the other order, so that neither side always comes second.
for round in $(seq "$ROUNDS"); do
  if [ $((round % 2)) -eq 1 ]; then
    mapfile -t -O "${#on[@]}" on < <(type_into on)
    mapfile -t -O "${#off[@]}" off < <(type_into off)
  else
    mapfile -t -O "${#off[@]}" off < <(type_into off)
    mapfile -t -O "${#on[@]}" on < <(type_into on)
  fi
  echo "typing round $round of $ROUNDS done" >&2
done

p99() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { i = int(NR * 0.99); if (i < 1) i = 1; print v[i] }'; }

m=$(median "${on[@]}") f=$(median "${off[@]}")
row "typing" "key press to glyph, draft after every key / drafts off, ms (median of ${#on[@]})" "$m" "$f" "$(ratio "$m" "$f")" "<= 1.05x"
m=$(p99 "${on[@]}") f=$(p99 "${off[@]}")
row "typing" "key press to glyph, draft after every key / drafts off, ms (99th percentile)" "$m" "$f" "$(ratio "$m" "$f")" "-"
