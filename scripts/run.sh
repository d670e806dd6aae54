#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Mossvale and starts the diary. A portable build/data.sql beside the
# program is used when it is there; else the diary the window opened last,
# while it is there; otherwise the diary is the user's, in
# ~/.local/share/Mossvale/ (or $XDG_DATA_HOME/Mossvale/), and a first run
# creates it there, asking for the diary's first password.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh
remembered=$(cat "${XDG_CONFIG_HOME:-$HOME/.config}/Mossvale/last-diary" 2>/dev/null || true)
if [ -e build/data.sql ]; then
  echo "The diary: build/data.sql (a portable copy beside the program)." >&2
elif [ -n "$remembered" ] && [ -e "$remembered" ]; then
  echo "The diary: $remembered (the one last opened in the window)." >&2
else
  diary="${XDG_DATA_HOME:-$HOME/.local/share}/Mossvale/data.sql"
  if [ ! -e "$diary" ]; then
    echo "No diary yet: creating $diary." >&2
    build/mossvale-admin init
  fi
  echo "The diary: $diary." >&2
fi
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: starting the diary under xvfb-run." >&2
  exec xvfb-run -a -s "-screen 0 1024x768x24" build/mossvale
fi
exec build/mossvale
