#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Start-up: from exec to the first window on the screen, from the click on the
# enter label to the main window, and peak memory, for Mossvale and for the
# floor (a bare Qt window), run alternately. Needs an X server ($DISPLAY).
#
#   window_bench.sh BUILD_FOLDER [RUNS [BIG_DIARY]]
#
# With BIG_DIARY (a diary made by mossvale-bench-diary), one more run opens
# the main window and the new entry window on it.
# Prints ROW lines for scripts/bench.sh.
set -euo pipefail

BUILD=$(cd "$1" && pwd)
RUNS=${2:-7}
BIG_DIARY=${3:-}
HERE=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=benchlib.sh
. "$HERE/benchlib.sh"

start_bench "$BUILD"

gate_map=() gate_cpu=() floor_map=() floor_cpu=() floor_click=() floor_rss=() moss_map=() moss_cpu=() moss_click=() moss_rss=() moss_write=()

# One round: returns its figures in the arrays above. The first round only
# warms the disk cache and is not counted.
round() {
  local keep=$1 pid ms cpu click

  read -r pid ms cpu < <("$WATCH" launch "$BUILD/mossvale-floor")
  PIDS+=("$pid")
  wait_window_of_pid "$pid" 602 430 >/dev/null
  sleep 1
  $keep && floor_map+=("$ms") && floor_cpu+=("$cpu") && floor_rss+=("$(peak_rss_mb "$pid")")
  stop_process "$pid"

  # The floor's stand-in for the password window, with the same content.
  read -r pid ms cpu < <("$WATCH" launch "$BUILD/mossvale-floor" --gate --password-widgets)
  PIDS+=("$pid")
  $keep && gate_map+=("$ms") && gate_cpu+=("$cpu")
  wait_window_of_pid "$pid" 213 111 >/dev/null
  eval "$(xdotool getwindowgeometry --shell "$(window_of_pid "$pid" 213 111)")"
  sleep 0.3
  ms=$("$WATCH" click $((X + 112)) $((Y + 88)))
  $keep && floor_click+=("$ms")
  stop_process "$pid"

  read -r pid ms cpu < <("$WATCH" launch "$WORK/diary/mossvale")
  PIDS+=("$pid")
  $keep && moss_map+=("$ms") && moss_cpu+=("$cpu")
  read -r click < <(type_password "$pid" "$PASSWORD")
  sleep 0.3
  ms=$("$WATCH" click $click)
  wait_window_of_pid "$pid" 602 430 >/dev/null
  sleep 1
  $keep && moss_click+=("$ms") && moss_rss+=("$(peak_rss_mb "$pid")")
  ms=$(click_write_label "$pid")
  $keep && moss_write+=("$ms")
  stop_process "$pid"
}

# Clicks the write label of the main window of process $1; prints the time to
# the new entry window's map.
click_write_label() {
  eval "$(xdotool getwindowgeometry --shell "$(window_of_pid "$1" 602 430)")"
  "$WATCH" click $((X + 368)) $((Y + 72))
}

round false
for _ in $(seq "$RUNS"); do
  round true
done

echo "start-up runs: floor map ${floor_map[*]} | mossvale map ${moss_map[*]}" >&2
echo "CPU until map: floor ${floor_cpu[*]} | mossvale ${moss_cpu[*]}" >&2
echo "floor with the password window's content: map ${gate_map[*]} | CPU ${gate_cpu[*]}" >&2
echo "click runs: floor ${floor_click[*]} | mossvale ${moss_click[*]}" >&2
echo "peak RSS: floor ${floor_rss[*]} | mossvale ${moss_rss[*]}" >&2
echo "write label to new entry window: ${moss_write[*]}" >&2

# The fastest run is the one least disturbed by other work on the machine.
fastest() { printf '%s\n' "$@" | sort -g | head -1; }

m=$(median "${moss_map[@]}") f=$(median "${floor_map[@]}")
row "start-up" "exec to first map, ms (median of $RUNS)" "$m" "$f" "$(ratio "$m" "$f")" "<= 1.15x floor"
m=$(fastest "${moss_map[@]}") f=$(fastest "${floor_map[@]}")
row "start-up" "exec to first map, ms (fastest of $RUNS)" "$m" "$f" "$(ratio "$m" "$f")" "<= 1.15x floor"
m=$(median "${moss_cpu[@]}") f=$(median "${floor_cpu[@]}")
row "start-up" "CPU time used until first map, ms (median of $RUNS)" "$m" "$f" "$(ratio "$m" "$f")" "-"
m=$(median "${moss_map[@]}") f=$(median "${gate_map[@]}")
row "start-up" "exec to first map, against a floor window with Form3's text and password box, ms" "$m" "$f" "$(ratio "$m" "$f")" "-"
m=$(median "${moss_cpu[@]}") f=$(median "${gate_cpu[@]}")
row "start-up" "CPU time until first map, against the same, ms" "$m" "$f" "$(ratio "$m" "$f")" "-"
m=$(median "${moss_click[@]}") f=$(median "${floor_click[@]}")
row "start-up" "enter click to main window map, ms (median of $RUNS)" "$m" "$f" "$(ratio "$m" "$f")" "-"
m=$(median "${moss_rss[@]}") f=$(median "${floor_rss[@]}")
row "start-up" "peak RSS, MB (median of $RUNS)" "$m" "$f" "$(ratio "$m" "$f")" "<= 1.3x floor"
row "start-up" "write label to new entry window map, ms (median of $RUNS)" "$(median "${moss_write[@]}")" "-" "-" "-"

if [ -n "$BIG_DIARY" ]; then
  days=$(sqlite3 "$BIG_DIARY" "SELECT count(*) FROM yz")
  mkdir "$WORK/big"
  cp "$BUILD/mossvale" "$WORK/big/mossvale"
  ln "$BIG_DIARY" "$WORK/big/data.sql" 2>/dev/null || cp "$BIG_DIARY" "$WORK/big/data.sql"
  read -r pid ms _ < <("$WATCH" launch "$WORK/big/mossvale")
  PIDS+=("$pid")
  read -r click < <(type_password "$pid" bench)
  # The password window opens the diary right after its first map.
  sleep 5
  click_ms=$("$WATCH" click $click)
  wait_window_of_pid "$pid" 602 430 >/dev/null
  sleep 0.5
  write_ms=$(click_write_label "$pid")
  stop_process "$pid"
  row "start-up, $days days" "exec to first map / enter click to main window / write label to new entry window, ms (1 run)" \
    "$ms / $click_ms / $write_ms" "-" "-" "-"
fi
