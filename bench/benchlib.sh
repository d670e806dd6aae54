# SPDX-License-Identifier: GPL-3.0-or-later
# Helpers shared by the window and idle benchmarks. Sourced, not run.

# Median of the numbers given as arguments.
median() {
  printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.2f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# $1 / $2 with two decimals.
ratio() {
  awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f\n", a / b; else print "-" }'
}

# A row of the table that scripts/bench.sh prints:
# benchmark | figure | Mossvale | floor | Mossvale / floor | goal
row() {
  local IFS='|'
  echo "ROW|$*"
}

# Peak resident memory of process $1, in MB.
peak_rss_mb() {
  awk '/^VmHWM:/ { printf "%.1f\n", $2 / 1024 }' "/proc/$1/status"
}

# The visible top-level window of process $1 with size $2 x $3.
window_of_pid() {
  local w
  for w in $(xdotool search --onlyvisible --maxdepth 1 --pid "$1" 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$w" 2>/dev/null)" || continue
    if [ "${WIDTH:-0}" -eq "$2" ] && [ "${HEIGHT:-0}" -eq "$3" ]; then
      echo "$w"
      return 0
    fi
  done
  return 1
}

# Waits up to ten seconds for window_of_pid "$@".
wait_window_of_pid() {
  local i
  for i in $(seq 200); do
    window_of_pid "$@" && return 0
    sleep 0.05
  done
  echo "no ${2}x${3} window of process $1" >&2
  return 1
}

stop_process() {
  kill "$1" 2>/dev/null || true
  local i
  for i in $(seq 100); do
    kill -0 "$1" 2>/dev/null || return 0
    sleep 0.05
  done
  kill -9 "$1" 2>/dev/null || true
}

# Makes folder $1 hold a copy of mossvale ($2) and a diary made by
# mossvale-admin ($3) with password $4 and an entry for today, so that the main
# window opens without its message.
prepare_diary_folder() {
  mkdir -p "$1"
  cp "$2" "$1/mossvale"
  printf '%s\n' "$4" | "$3" init --db "$1/data.sql" >/dev/null 2>&1
  sqlite3 "$1/data.sql" "INSERT INTO yz (yz, date) VALUES ('今天写好了。', '$(date +%F) 00:00:00')"
}

# Types password $2 into the password window of process $1 and leaves the
# pointer there; prints the screen position of the enter label.
type_password() {
  local form3
  form3=$(wait_window_of_pid "$1" 213 111) || return 1
  eval "$(xdotool getwindowgeometry --shell "$form3")"
  xdotool mousemove $((X + 108)) $((Y + 57)) click 1
  xdotool type --delay 10 -- "$2"
  echo "$((X + 112)) $((Y + 88))"
}

# What every window benchmark starts with: a work folder holding a fresh diary
# beside a copy of the program, and, on exit, every process in PIDS stopped and
# the folder removed. The programs keep their locks and drafts in a state
# folder inside it. Sets WATCH, PASSWORD, WORK and PIDS.
start_bench() {
  WATCH="$1/xmapwatch"
  PASSWORD=bench-password
  WORK=$(mktemp -d)
  export XDG_STATE_HOME="$WORK/state"
  PIDS=()
  trap 'for p in "${PIDS[@]}"; do stop_process "$p"; done; rm -rf "$WORK"' EXIT
  prepare_diary_folder "$WORK/diary" "$1/mossvale" "$1/mossvale-admin" "$PASSWORD"
}
