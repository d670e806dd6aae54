#!/usr/bin/env bash
# Builds Mossvale and starts the diary. A first run creates data.sql beside the
# program, asking for the diary's first password.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh
if [ ! -e build/data.sql ]; then
  echo "No diary yet: creating build/data.sql." >&2
  build/mossvale-admin init
fi
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: starting the diary under xvfb-run." >&2
  exec xvfb-run -a -s "-screen 0 1024x768x24" build/mossvale
fi
exec build/mossvale
