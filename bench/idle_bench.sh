#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Idle: what a program costs while its window stands open and nothing
# happens, with the keyboard focus in the window (Mossvale's text area then
# blinks its cursor) and with the focus elsewhere. CPU time as a share of one
# core and wake-ups (context switches of all threads) per second, read from
# /proc over SECONDS seconds. Needs an X server ($DISPLAY).
#
#   idle_bench.sh BUILD_FOLDER [SECONDS]
#
# Prints ROW lines for scripts/bench.sh.
set -euo pipefail

BUILD=$(cd "$1" && pwd)
SPAN=${2:-10}
HERE=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=benchlib.sh
. "$HERE/benchlib.sh"

start_bench "$BUILD"

# Prints "cpu_ns ticks switches" for process $1: time on a CPU from the
# scheduler (nanoseconds), utime + stime (clock ticks), and the voluntary and
# involuntary context switches of all its threads.
sample() {
  local ns=0 switches=0 task
  for task in /proc/"$1"/task/*; do
    ns=$((ns + $(cut -d' ' -f1 "$task/schedstat")))
    switches=$((switches + $(awk '/ctxt_switches/ { s += $2 } END { print s }' "$task/status")))
  done
  local ticks
  ticks=$(sed 's/.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }')
  echo "$ns $ticks $switches"
}

# Prints "cpu_percent ticks_percent wakeups_per_second" over SPAN seconds.
measure() {
  local ns0 t0 s0 ns1 t1 s1
  read -r ns0 t0 s0 < <(sample "$1")
  sleep "$SPAN"
  read -r ns1 t1 s1 < <(sample "$1")
  awk -v ns=$((ns1 - ns0)) -v t=$((t1 - t0)) -v s=$((s1 - s0)) -v span="$SPAN" -v hz="$(getconf CLK_TCK)" \
    'BEGIN { printf "%.3f %.2f %.1f\n", ns / 1e7 / span, t * 100 / hz / span, s / span }'
}

# Measures process $1, whose window is $2, focused and unfocused; sets
# FOCUSED and UNFOCUSED to "cpu_percent ticks_percent wakeups".
measure_both() {
  "$WATCH" focus "$2"
  sleep 1
  FOCUSED=$(measure "$1")
  "$WATCH" focus none
  sleep 1
  UNFOCUSED=$(measure "$1")
}

declare -A RESULT
run() {
  local name=$1 pid window
  shift
  read -r pid _ < <("$WATCH" launch "$@")
  PIDS+=("$pid")
  if [ "$name" = mossvale ]; then
    read -r click < <(type_password "$pid" "$PASSWORD")
    xdotool mousemove $click click 1
  fi
  window=$(wait_window_of_pid "$pid" 602 430)
  # The pointer rests on no window, as nobody is at the desk.
  xdotool mousemove 0 0
  sleep 1
  measure_both "$pid" "$window"
  RESULT[$name,focused]=$FOCUSED
  RESULT[$name,unfocused]=$UNFOCUSED
  echo "$name: focused $FOCUSED | unfocused $UNFOCUSED (cpu% from schedstat, cpu% from utime+stime, wake-ups/s)" >&2
  stop_process "$pid"
}

run floor "$BUILD/mossvale-floor"
run floor-text "$BUILD/mossvale-floor" --text-area
run mossvale "$WORK/diary/mossvale"
run clock1ms "$BUILD/mossvale-clock1ms"

field() { echo "${RESULT[$1,$2]}" | cut -d' ' -f"$3"; }
for state in focused unfocused; do
  m=$(field mossvale $state 1) f=$(field floor $state 1)
  row "idle, $state" "CPU, % of one core" "$m (stat $(field mossvale $state 2))" "$f (stat $(field floor $state 2))" \
    "$(ratio "$m" "$f")" "<= floor"
  m=$(field mossvale $state 3) f=$(field floor $state 3)
  row "idle, $state" "wake-ups per second" "$m" "$f" "$(ratio "$m" "$f")" "<= floor"
  m=$(field floor-text $state 1)
  row "idle, $state" "floor with a text area: CPU %, wake-ups/s" "-" "$m, $(field floor-text $state 3)" "-" "-"
  m=$(field clock1ms $state 1)
  row "idle, $state" "main window with a 1 ms clock: CPU %, wake-ups/s" "$m, $(field clock1ms $state 3)" "-" "-" "-"
done
