#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a test program as an unprivileged user: root ignores permission bits,
# and the read-only diaries the test makes need them honoured. The program is
# copied into a folder of nobody's own, which is also its home and temporary
# folder, so that the checkout's own permissions do not matter.
set -e
if [ "$(id -u)" -ne 0 ]; then
  exec "$@"
fi
program="$1"
shift
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
cp "$program" "$home/"
chown -R nobody:nogroup "$home"
cd "$home"
HOME="$home" TMPDIR="$home" setpriv --reuid=nobody --regid=nogroup --clear-groups -- \
  "$home/$(basename "$program")" "$@"
