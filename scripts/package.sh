#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Mossvale, makes its Debian package (build/package/mossvale_*.deb) and
# installs it with apt-get, which fetches what it depends on. Afterwards
# mossvale and mossvale-admin are in /usr/bin and Mossvale (日记本) is in the
# menu; `apt-get remove mossvale` takes it away again and leaves every diary.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh
rm -rf build/package
cpack --config build/CPackConfig.cmake -G DEB -B build/package >/dev/null
deb=$(ls build/package/mossvale_*.deb)
echo "Made $deb; installing it." >&2
if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "./$deb"
