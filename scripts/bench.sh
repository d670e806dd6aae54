#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Mossvale and runs its benchmarks: start-up and memory, idle cost,
# typing with drafts on and off, the store on diaries of 1,000, 100,000 and
# 1,000,000 days (the calendar's marks and the next and previous entry among
# its steps), the main window's search at 100,000 days, clear and sealed, the
# main window during a password change at 100,000 days, and the way from the
# enter label to the main window against the key derivation alone.
# Prints one table (also kept in BUILD/bench-results.md). Takes a few minutes;
# the big diaries are made once and kept in BUILD/bench-data/.
#
#   scripts/bench.sh            build into build/ and measure
#   BUILD_DIR=other scripts/bench.sh
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
BUILD=${BUILD_DIR:-build}

./scripts/install-deps.sh
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" -j2 >/dev/null
BUILD=$(cd "$BUILD" && pwd)
export LC_ALL=C.UTF-8

ROWS=$(mktemp)
trap 'rm -f "$ROWS"' EXIT

# --- The store --------------------------------------------------------------

echo "Store: making the big diaries (once) and timing its steps..." >&2
mkdir -p "$BUILD/bench-data"
# Each size twice: texts in the clear, and sealed (-sealed) as a diary made today.
make_diary() { # DAYS KIND
  local diary="$BUILD/bench-data/diary-$1$2.sql"
  if [ ! -e "$diary" ] || [ "$BUILD/mossvale-bench-diary" -nt "$diary" ]; then
    rm -f "$diary"
    "$BUILD/mossvale-bench-diary" "$1" "$diary" ${2:+--sealed} >&2
  fi
  echo "$diary"
}
diaries=() sealed_diaries=()
for days in 1000 100000 1000000; do
  diaries+=("$(make_diary "$days" "")")
  sealed_diaries+=("$(make_diary "$days" -sealed)")
done
store_rows() { # KIND DIARY...
  local kind=$1
  shift
  "$BUILD/mossvale-store-bench" "$@" | awk -F'\t' -v kind="$kind" '
    NR == 1 { next }
    {
      goal = "-"
      if ($2 == "load" && $1 == 1000000) goal = "< 1000 us"
      if ($2 == "marks" && $1 == 1000000) goal = "< 5000 us"
      if (($2 == "next" || $2 == "previous") && $1 == 1000000) goal = "< 1000 us"
      if ($2 == "password" && $1 == 100000 && kind != "") goal = "<= 3 s"
      printf "ROW|store, %s%s days|%s: median / p99, us (%s runs)|%s / %s|-|-|%s\n", kind, $1, $2, $5, $3, $4, goal
    }' >>"$ROWS"
}
store_rows "" "${diaries[@]}"
store_rows "sealed, " "${sealed_diaries[@]}"

# --- The main window's search, clear and sealed, at 100,000 days ------------

echo "Search: the main window's search, clear and sealed..." >&2
"$BUILD/mossvale-search-bench" "${diaries[1]}" "${sealed_diaries[1]}" | awk -F'\t' '
  NR == 1 { next }
  $2 == "clear" { clear[$1] = $3 }
  $2 == "sealed" {
    ratio = clear[$1] > 0 ? sprintf("%.2f", $3 / clear[$1]) : "-"
    printf "ROW|search window, 100000 days|%s: whole search sealed / clear, ms; first entry sealed, ms (%s hits, median of %s)|%s / %s; %s|-|%s|sealed <= 1.2x clear; first <= 150 ms\n", $1, $5, $6, $3, clear[$1], $4, ratio
  }' >>"$ROWS"

echo "Search: the texts held in memory, against mossvale-admin search in the clear..." >&2
"$BUILD/mossvale-search-bench" --memory "${diaries[1]}" "${sealed_diaries[1]}" | awk -F'\t' '
  $1 == "fill_ms" { fill = 1; next }
  fill == 1 { fill = 2
    printf "ROW|texts in memory, 100000 sealed days|filling, ms (median of 3); held / texts, MB|%s; %s / %s|-|%.2f|filling <= 1 s; held <= 1.5x texts\n", $1, $4, $3, $5
    next }
  $1 == "words" { next }
  fill == 2 {
    printf "ROW|search in memory, 100000 sealed days|%s: whole search, ms, against mossvale-admin search in the clear; first entry, ms (%s hits, median of %s)|%s / %s; %s|-|%s|<= 1.0x; first <= 30 ms\n", $1, $6, $7, $2, $4, $3, $5
  }' >>"$ROWS"

# --- Windows and idle, under their own X server -----------------------------

echo "Windows: start-up, idle and typing under Xvfb..." >&2
xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp -noreset" bash -c '
  "$1/window_bench.sh" "$2" 9 "$3" && "$1/idle_bench.sh" "$2" 10 && "$1/typing_bench.sh" "$2" 3 100' _ "$ROOT/bench" "$BUILD" "${sealed_diaries[2]}" \
  2> >(grep -v "^QStandardPaths" >&2) | grep '^ROW|' >>"$ROWS"

# --- The windows during long work, and the way in ---------------------------

echo "Windows: a password change at 100,000 days, and unlocking..." >&2
median_of() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp -noreset" bash -c '
  "$1/mossvale-window-work-bench" password "$2"
  # Each way in once per process, cold as the user meets it, in turns.
  for run in 1 2 3 4 5 6 7 8 9; do
    for way in kdf ahead after; do "$1/mossvale-window-work-bench" unlock "$3" "$way"; done
  done' _ "$BUILD" "${sealed_diaries[1]}" "${sealed_diaries[0]}" 2>/dev/null >"$ROWS.work"
awk -F'\t' '$1 ~ /^[0-9]+$/' "$ROWS.work" | {
  rows=$(cat)
  change=$(cut -f2 <<<"$rows" | median_of) gap=$(cut -f4 <<<"$rows" | median_of) tick=$(cut -f6 <<<"$rows" | median_of)
  worst=$(cut -f4 <<<"$rows" | sort -n | tail -1) idle=$(cut -f7 <<<"$rows" | median_of)
  echo "ROW|password change, 100000 sealed days, main window|change, ms; largest gap between paints, median (worst) of $(wc -l <<<"$rows"), ms, and the same window idle; between clock ticks, ms|$change; $gap ($worst), idle $idle; $tick|-|-|paint gap <= 50 ms"
} >>"$ROWS"
kdf=$(awk -F'\t' '$1 == "kdf" { print $2 }' "$ROWS.work" | median_of)
ahead=$(awk -F'\t' '$1 == "ahead" { print $2 }' "$ROWS.work" | median_of)
after=$(awk -F'\t' '$1 == "after" { print $2 }' "$ROWS.work" | median_of)
echo "ROW|unlock, enter click to main window's first paint (median of 9, cold)|beyond the key derivation, built ahead / built after the click; the key derivation alone, ms|$ahead / $after; $kdf|-|-|beyond the KDF <= 20 ms" >>"$ROWS"
rm -f "$ROWS.work"

# --- The table --------------------------------------------------------------

{
  echo "Measured $(date '+%Y-%m-%d %H:%M %Z') on $(nproc) x $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)," \
    "$(awk '/MemTotal/ { printf "%.0f GB", $2 / 1048576 }' /proc/meminfo) RAM, $(uname -sr)," \
    "Qt $(qtpaths6 --qt-version 2>/dev/null || echo 6), SQLite $(sqlite3 --version | cut -d' ' -f1), Xvfb 1024x768x24;" \
    "load average at the end $(cut -d' ' -f1-3 /proc/loadavg)."
  echo
  echo "| Benchmark | Figure | Mossvale | Floor | Mossvale / floor | Goal |"
  echo "|---|---|---|---|---|---|"
  awk -F'|' '{ line = "|"; for (i = 2; i <= NF; i++) line = line " " $i " |"; print line }' "$ROWS"
} | tee "$BUILD/bench-results.md"
