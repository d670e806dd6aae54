# SPDX-License-Identifier: GPL-3.0-or-later
# Helpers that drive Mossvale's windows on an X server the way a user does:
# find windows, wait for them with a deadline, click and type with xdotool,
# take screenshots. Sourced by e2e.sh.
#
# There is no window manager, so keyboard focus follows the pointer: every
# helper that types first puts the pointer over the window that must get the
# keys, and gives that window the input focus, as a window manager would when
# it opens: the program's shortcuts work in its active window only.

# Fails the test with a message and a picture of the screen as it was; the
# EXIT trap of the caller cleans up.
fail() {
  echo "FAIL: $*" >&2
  import -window root "$SHOT_DIR/failure.png" 2>/dev/null || true
  exit 1
}

STARTED_MS=$(date +%s%3N)
step() {
  echo "--- [$(($(date +%s%3N) - STARTED_MS)) ms] $*"
}

now_ms() {
  date +%s%3N
}

# Runs "$@" every 50 ms until it succeeds or `timeout_ms` (first argument) passes.
poll() {
  local timeout_ms=$1
  shift
  local deadline=$(($(now_ms) + timeout_ms))
  until "$@"; do
    (($(now_ms) >= deadline)) && return 1
    sleep 0.05
  done
}

# Prints the ids of the program's mapped top-level windows.
program_windows() {
  xdotool search --onlyvisible --maxdepth 1 --classname '^mossvale$' 2>/dev/null || true
}

# Sets X, Y, WIDTH, HEIGHT for window $1.
window_geometry() {
  unset X Y WIDTH HEIGHT
  eval "$(xdotool getwindowgeometry --shell "$1" 2>/dev/null)"
  [ -n "${WIDTH:-}" ]
}

# Prints the first of the program's visible windows whose title is $1 and
# size $2 x $3 (a size of 0 x 0: any size but Form1's).
program_window() {
  local w
  for w in $(program_windows); do
    [ "$(xdotool getwindowname "$w" 2>/dev/null)" = "$1" ] || continue
    window_geometry "$w" || continue
    if [ "$2" -eq 0 ]; then
      [ "$WIDTH" -eq 602 ] && [ "$HEIGHT" -eq 430 ] && continue
    else
      { [ "$WIDTH" -eq "$2" ] && [ "$HEIGHT" -eq "$3" ]; } || continue
    fi
    echo "$w"
    return 0
  done
  return 1
}

# Form1 has no title of its own, so the application name stands in: it shares
# the name with the message and input boxes and is told apart by its size.
form1_window() { program_window Mossvale 602 430; }
form2_window() { program_window Form2 307 231; }
form3_window() { program_window Form3 213 111; }
# A message box or an input box.
box_window() { program_window Mossvale 0 0; }

no_box() { ! box_window >/dev/null; }
window_closed() { ! program_windows | grep -qx "$1"; }
no_form1() { ! form1_window >/dev/null; }
no_form2() { ! form2_window >/dev/null; }
no_form3() { ! form3_window >/dev/null; }

# Waits for the window that finder $1 names, and prints its id. The id is
# taken from the same look that found it: a second look could meet a passing
# X error of xdotool and find nothing.
wait_window() {
  local finder=$1 what=$2 timeout_ms=${3:-10000} id
  local deadline=$(($(now_ms) + timeout_ms))
  until id=$("$finder") && [ -n "$id" ]; do
    (($(now_ms) >= deadline)) && fail "$what did not appear within ${timeout_ms} ms"
    sleep 0.05
  done
  echo "$id"
}

# Checks that the window that finder $1 names is still there, looking again
# for a moment in case one look meets a passing X error.
still_there() {
  poll 2000 "$1" >/dev/null || fail "$2"
}

# Waits until the test $1 (a command line, split at blanks) succeeds.
wait_gone() {
  local test=$1 what=$2 timeout_ms=${3:-10000}
  # shellcheck disable=SC2086
  poll "$timeout_ms" $test || fail "$what did not go away within ${timeout_ms} ms"
}

# Clicks at ($2, $3) inside window $1.
click_in() {
  window_geometry "$1" || fail "window $1 is gone"
  xdotool mousemove $((X + $2)) $((Y + $3)) click 1
}

# Puts the pointer over window $1 so that it receives the keys, then sends them.
keys_to() {
  local w=$1
  shift
  window_geometry "$w" || fail "window $w is gone"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
  xdotool windowfocus --sync "$w" 2>/dev/null || true
  xdotool key --clearmodifiers "$@"
}

type_to() {
  local w=$1
  window_geometry "$w" || fail "window $w is gone"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
  xdotool windowfocus --sync "$w" 2>/dev/null || true
  # A character missing from the keyboard map is typed by remapping a spare
  # key first; the program needs a moment to take each new map.
  local delay=20
  LC_ALL=C.UTF-8 grep -qP '[^\x00-\x7f]' <<<"$2" && delay=60
  xdotool type --delay "$delay" -- "$2"
}

# Waits for a message box, keeps a picture of it, and closes it with Return
# (or the keys given after the name: Escape for the cancel button, Tab space
# for the button after the default one).
answer_message_box() {
  local name=$1 box
  shift
  [ $# -gt 0 ] || set -- Return
  box=$(wait_window box_window "the message box for: $name")
  shoot "$name"
  keys_to "$box" "$@"
  # That box: the next may come up at once.
  wait_gone "window_closed $box" "the message box for: $name"
}

SHOT_NUMBER=0
# Saves a picture of the whole screen, numbered in the order of the steps,
# when MOSSVALE_E2E_PICTURES=1 (for a look at every step); a failure always
# keeps one of the screen as it was.
shoot() {
  SHOT_NUMBER=$((SHOT_NUMBER + 1))
  [ "${MOSSVALE_E2E_PICTURES:-0}" = 1 ] || return 0
  sleep 0.2 # a window just mapped paints a moment later
  import -window root "$SHOT_DIR/$(printf '%02d' "$SHOT_NUMBER")-$1.png" ||
    fail "could not take the picture $1"
}
