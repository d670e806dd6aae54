#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs every Debian 12 package that building, running and testing Mossvale need.
# Only missing packages are fetched, so a second run costs a second.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-tools-dev qt6-l10n-tools
  libsqlite3-dev libsqlitecpp-dev libsodium-dev libcli11-dev libyaml-cpp-dev libicu-dev
  fonts-wqy-microhei
  xvfb xauth xdotool imagemagick sqlite3 libx11-dev libxtst-dev
  clang libclang-rt-14-dev
  poppler-utils
  python3-pil
  desktop-file-utils appstream dpkg-dev file lintian man-db groff-base bash-completion
  at-spi2-core dbus-daemon
  syncthing curl
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
echo "Installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
