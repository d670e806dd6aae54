#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a test program with Qt's screen reader bridge live: a private D-Bus
# session holding the accessibility (AT-SPI) bus, and an X server (Xvfb).
# Exits 77, which ctest counts as skipped, when these tools are missing.
#
#   atspi-run.sh PROGRAM [ARGUMENTS...]
set -euo pipefail

LAUNCHER=/usr/libexec/at-spi-bus-launcher
for tool in dbus-run-session Xvfb; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed" >&2; exit 77; }
done
[ -x "$LAUNCHER" ] || { echo "SKIP: $LAUNCHER is not installed (at-spi2-core)" >&2; exit 77; }

if [ -z "${MOSSVALE_ATSPI_SESSION:-}" ]; then
  export MOSSVALE_ATSPI_SESSION=1
  exec dbus-run-session -- "$(dirname "$0")/with-xvfb.sh" -screen 1280x1024x24 "$0" "$@"
fi

WORK=$(mktemp -d)
"$LAUNCHER" >"$WORK/launcher.log" 2>&1 &
LAUNCHER_PID=$!
trap 'kill "$LAUNCHER_PID" 2>/dev/null || true; wait "$LAUNCHER_PID" 2>/dev/null || true; rm -rf "$WORK"' EXIT

export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 LC_ALL=C.UTF-8
export HOME="$WORK" XDG_RUNTIME_DIR="$WORK"
"$@"
