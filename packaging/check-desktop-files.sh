#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The menu entry and the AppStream metainfo pass their validators (hints and
# pedantic remarks are allowed, warnings and errors are not), and every fixed
# size PNG of the icon is as large as its folder says.
#
#   check-desktop-files.sh DESKTOP_FILE METAINFO_FILE HICOLOR_FOLDER
set -euo pipefail
desktop=$1 metainfo=$2 hicolor=$3

out=$(desktop-file-validate "$desktop") || { echo "$out" >&2; exit 1; }
if grep -Ev ': hint: ' <<<"$out" | grep -q .; then
  echo "desktop-file-validate: $out" >&2
  exit 1
fi
appstreamcli validate --no-net "$metainfo"

[ -f "$hicolor/scalable/apps/mossvale.svg" ] || { echo "no scalable icon" >&2; exit 1; }
count=0
for png in "$hicolor"/*x*/apps/mossvale.png; do
  size=$(basename "$(dirname "$(dirname "$png")")")
  file -b "$png" | grep -q "^PNG image data, ${size/x/ x }," || {
    echo "$png is not a PNG of $size: $(file -b "$png")" >&2
    exit 1
  }
  count=$((count + 1))
done
[ "$count" -gt 0 ] || { echo "no PNG icons in $hicolor" >&2; exit 1; }
echo "desktop files: valid; $count PNG icons of the right sizes"
