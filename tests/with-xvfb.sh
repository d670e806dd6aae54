#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command on an X server of its own: Xvfb picks a free display itself
# (-displayfd), so that tests run side by side never race for a number, as
# `xvfb-run -a` does. -noreset: the server outlives its clients, so a program
# started just as another leaves still finds it.
#
#   with-xvfb.sh [-screen WxHxD] COMMAND [ARGUMENTS...]
set -euo pipefail

screen=1024x768x24
if [ "${1:-}" = -screen ]; then
  screen=$2
  shift 2
fi
command -v Xvfb >/dev/null || { echo "Xvfb is not installed (scripts/install-deps.sh installs it)" >&2; exit 1; }

work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT
# Xvfb writes the display's number once it accepts clients.
for _ in $(seq 1 200); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb" 2>/dev/null || break
  sleep 0.05
done
[ -s "$work/display" ] || { echo "Xvfb did not start: $(cat "$work/xvfb.log")" >&2; exit 1; }
DISPLAY=":$(head -1 "$work/display")"
export DISPLAY
status=0
"$@" || status=$?
exit "$status"
