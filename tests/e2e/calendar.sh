# SPDX-License-Identifier: GPL-3.0-or-later
# Finding a day's cell on the main window's month calendar. Sourced by e2e.sh.
#
# The calendar shows a navigation bar, a row of weekday names and six week rows,
# Monday first. When a month begins on a Monday, the week before it takes the
# first row. Only a mouse click on a day takes that day, so the test clicks the
# cell, whose place it works out from the selected day that the calendar shows
# highlighted when it first opens.

# The calendar inside Form1, in pixels.
CALENDAR_X=325
CALENDAR_Y=200
CALENDAR_W=271
CALENDAR_H=148
# The day the calendar shows selected the first time it opens.
CALENDAR_FIRST_DAY=2003-12-13

# Prints "x y w h" of the highlighted day cell in the calendar picture $1
# (coordinates inside the picture). The navigation bar has the highlight colour
# too; it is the band across the whole width at the top, and is skipped. The
# calendar holds the keyboard focus, so the cell is shaded a little around
# that colour (48, 140, 198).
highlighted_cell() {
  convert "$1" +repage -depth 8 txt:- | awk -F'[ ,:()]+' '
    NR == 1 { next }
    {
      x = $1; y = $2
      if (x + 1 > w) w = x + 1
      if (y + 1 > h) h = y + 1
      if ($3 >= 40 && $3 <= 56 && $4 >= 120 && $4 <= 150 && $5 >= 170 && $5 <= 210) {
        across[y]++; px[NR] = x; py[NR] = y
      }
    }
    END {
      bar = -1
      for (y = 0; y < h; y++) {
        if (across[y] > w / 2) bar = y
        else if (bar >= 0 || y > 5) break
      }
      if (bar < 0) exit 1
      minx = w; miny = h; maxx = -1; maxy = -1
      for (i in px) if (py[i] > bar + 1) {
        if (px[i] < minx) minx = px[i]
        if (px[i] > maxx) maxx = px[i]
        if (py[i] < miny) miny = py[i]
        if (py[i] > maxy) maxy = py[i]
      }
      if (maxx < 0 || maxx - minx < 10 || maxy - miny < 8) exit 1
      print minx, miny, maxx - minx + 1, maxy - miny + 1
    }'
}

# Sets CELL_ROW and CELL_COLUMN (from 0, week rows only) of day $1 (YYYY-MM-DD)
# in its month's page.
day_cell() {
  local first offset index
  first=$(date -u -d "${1:0:8}01" +%u) # 1 = Monday
  offset=$((first - 1))
  ((offset == 0)) && offset=7
  index=$((offset + 10#${1:8:2} - 1))
  CELL_ROW=$((index / 7))
  CELL_COLUMN=$((index % 7))
}

# Number of months from the month of $1 to the month of $2.
months_between() {
  echo $(((10#${2:0:4} * 12 + 10#${2:5:2}) - (10#${1:0:4} * 12 + 10#${1:5:2})))
}

# Takes a picture of the calendar of Form1 window $1 into $2.
calendar_picture() {
  import -window "$1" -crop "${CALENDAR_W}x${CALENDAR_H}+${CALENDAR_X}+${CALENDAR_Y}" +repage "$2"
}

calendar_shows_selection() {
  calendar_picture "$1" "$2" 2>/dev/null && highlighted_cell "$2" >/dev/null
}

# With the calendar open on its first day, turns it to the month of day $2 with
# the mouse wheel and clicks that day. $3 is a scratch picture file.
click_day_on_calendar() {
  local form1=$1 day=$2 picture=$3 cell cx cy cw ch months
  poll 10000 calendar_shows_selection "$form1" "$picture" ||
    fail "the calendar did not open on its first day"
  read -r cx cy cw ch < <(highlighted_cell "$picture")
  day_cell "$CALENDAR_FIRST_DAY"
  local first_row=$CELL_ROW first_column=$CELL_COLUMN
  day_cell "$day"
  months=$(months_between "$CALENDAR_FIRST_DAY" "$day")
  ((months >= 0)) || fail "the test expects a day after $CALENDAR_FIRST_DAY"

  # One notch of the wheel turns one month forward.
  window_geometry "$form1"
  xdotool mousemove --sync $((X + CALENDAR_X + CALENDAR_W / 2)) $((Y + CALENDAR_Y + CALENDAR_H - 10))
  ((months > 0)) && xdotool click --repeat "$months" --delay 2 5
  local x=$((CALENDAR_X + cx + cw / 2 + (CELL_COLUMN - first_column) * cw))
  local y=$((CALENDAR_Y + cy + ch / 2 + (CELL_ROW - first_row) * ch))
  sleep 0.3 # only for the picture: the click below is queued behind the wheel anyway
  shoot "calendar-on-today"
  click_in "$form1" "$x" "$y"
}
