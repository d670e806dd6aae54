#!/bin/sh
# Runs a test as an unprivileged user: root ignores permission bits, and the
# read-only diaries the test makes need them honoured.
set -e
if [ "$(id -u)" -eq 0 ]; then
  exec setpriv --reuid=nobody --regid=nogroup --clear-groups -- "$@"
fi
exec "$@"
