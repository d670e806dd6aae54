#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the Debian package from a build folder with cpack, checks its files
# and control fields, runs lintian on it (no error, no warning), checks that
# the version and the release day are the same everywhere, then installs the
# build into a staging folder (DESTDIR): man finds and formats its manual
# pages, both programs print their version, and the staged program, started
# under Xvfb, shows its password window; the program is then killed.
#
#   check-package.sh BUILD_FOLDER VERSION RELEASE_DATE APP_ID
set -Eeuo pipefail
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND" >&2' ERR
BUILD=$1 VERSION=$2 RELEASE_DATE=$3 APP_ID=$4

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# --- The package ------------------------------------------------------------

cpack --config "$BUILD/CPackConfig.cmake" -G DEB -B "$WORK/out" >"$WORK/cpack.log" 2>&1 ||
  fail "cpack failed: $(cat "$WORK/cpack.log")"
ARCH=$(dpkg --print-architecture)
DEB="$WORK/out/mossvale_${VERSION}_${ARCH}.deb"
[ -f "$DEB" ] || fail "no $DEB; cpack made: $(ls "$WORK/out")"

expected_files() {
  echo ./usr/bin/mossvale
  echo ./usr/bin/mossvale-admin
  echo "./usr/share/applications/$APP_ID.desktop"
  echo "./usr/share/metainfo/$APP_ID.metainfo.xml"
  echo ./usr/share/icons/hicolor/scalable/apps/mossvale.svg
  for size in 16 22 24 32 48 64 128 256 512; do
    echo "./usr/share/icons/hicolor/${size}x${size}/apps/mossvale.png"
  done
  echo ./usr/share/man/man1/mossvale.1.gz
  echo ./usr/share/man/man1/mossvale-admin.1.gz
  echo ./usr/share/man/zh_CN/man1/mossvale.1.gz
  echo ./usr/share/man/zh_CN/man1/mossvale-admin.1.gz
  echo ./usr/share/bash-completion/completions/mossvale-admin
  echo ./usr/share/doc/mossvale/copyright
  echo ./usr/share/doc/mossvale/changelog.gz
}
# Files only (directories aside), each owned by root, programs executable.
listing=$(dpkg-deb -c "$DEB")
got=$(awk '$1 ~ /^-/ { print $6 }' <<<"$listing" | sort)
want=$(expected_files | sort)
[ "$got" = "$want" ] || fail "the package's files differ:
$(diff <(echo "$want") <(echo "$got"))"
awk '$2 != "root/root" { exit 1 }' <<<"$listing" || fail "files not owned by root: $listing"
for program in mossvale mossvale-admin; do
  grep -Eq "^-rwxr-xr-x .* \./usr/bin/$program\$" <<<"$listing" || fail "/usr/bin/$program is not executable"
done
! grep -q "data.sql" <<<"$listing" || fail "the package holds a diary"

field() { dpkg-deb -f "$DEB" "$1"; }
[ "$(field Package)" = mossvale ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$VERSION" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$ARCH" ] || fail "Architecture: $(field Architecture)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Description)" ] || fail "no Description"
depends=$(field Depends)
# The font by name; the libraries as dpkg-shlibdeps found them.
names=$(sed 's/ *([^)]*)//g; s/, */\n/g' <<<"$depends")
for package in fonts-wqy-microhei libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libsodium23 libsqlite3-0 libicu72; do
  grep -Fqx "$package" <<<"$names" || fail "Depends lacks $package: $depends"
done
[ "$(field Recommends)" = fcitx5-frontend-qt6 ] || fail "Recommends: $(field Recommends)"
[ -z "$(field Homepage)" ] || fail "a Homepage the project does not have: $(field Homepage)"
echo "package: $(basename "$DEB"), $(wc -l <<<"$got") files; Depends: $depends"

# What a Debian maintainer's first look finds: no error and no warning.
lintian --fail-on error,warning --display-info "$DEB" >"$WORK/lintian.log" 2>&1 ||
  fail "lintian: $(cat "$WORK/lintian.log")"
echo "lintian: no error, no warning; $(grep -c '^[IP]:' "$WORK/lintian.log" || true) remarks of lower levels"

# --- One version ----------------------------------------------------------------

UNPACKED="$WORK/unpacked"
dpkg-deb -x "$DEB" "$UNPACKED"
release=$(grep -o '<release [^>]*>' "$UNPACKED/usr/share/metainfo/$APP_ID.metainfo.xml" | head -1)
[ "$release" = "<release version=\"$VERSION\" date=\"$RELEASE_DATE\"/>" ] ||
  fail "the newest AppStream release is $release, not $VERSION of $RELEASE_DATE"
zcat "$UNPACKED/usr/share/doc/mossvale/changelog.gz" >"$WORK/changelog"
[ "$(dpkg-parsechangelog -l "$WORK/changelog" -S Version)" = "$VERSION" ] ||
  fail "the changelog's newest version is $(dpkg-parsechangelog -l "$WORK/changelog" -S Version), not $VERSION"
[ "$(date -u -d "$(dpkg-parsechangelog -l "$WORK/changelog" -S Date)" +%F)" = "$RELEASE_DATE" ] ||
  fail "the changelog's newest entry is not of $RELEASE_DATE"
for page in man1/mossvale.1.gz man1/mossvale-admin.1.gz zh_CN/man1/mossvale.1.gz zh_CN/man1/mossvale-admin.1.gz; do
  th=$(zcat "$UNPACKED/usr/share/man/$page" | grep '^\.TH ')
  [[ $th == ".TH "*" 1 $RELEASE_DATE \"Mossvale $VERSION\" "* ]] || fail "$page is not of Mossvale $VERSION, $RELEASE_DATE: $th"
done
echo "one version: $VERSION of $RELEASE_DATE in the package, the AppStream release, the changelog and the manual pages"

# --- Installed into a staging folder ------------------------------------------

STAGE="$WORK/stage"
DESTDIR="$STAGE" cmake --install "$BUILD" --prefix /usr >"$WORK/install.log" 2>&1 ||
  fail "cmake --install failed: $(cat "$WORK/install.log")"
staged=$(cd "$STAGE" && find . -type f | sort)
[ "$staged" = "$want" ] || fail "the staging folder's files differ from the package's:
$(diff <(echo "$want") <(echo "$staged"))"

# Both programs print their version, with no display to open.
for program in mossvale mossvale-admin; do
  said=$(env -u DISPLAY -u WAYLAND_DISPLAY "$STAGE/usr/bin/$program" --version) || fail "$program --version failed: $said"
  [ "$said" = "$program $VERSION" ] || fail "$program --version said: $said"
done

# man finds the installed pages by name, the Chinese ones for a Chinese
# reader, and formats them.
MANUALS="$STAGE/usr/share/man"
for page in mossvale mossvale-admin; do
  [ "$(MANPATH=$MANUALS man -w "$page")" = "$MANUALS/man1/$page.1.gz" ] || fail "man finds no $page"
  MANPATH=$MANUALS MANWIDTH=80 man "$page" 2>&1 | grep -q "^SYNOPSIS" || fail "man $page shows no synopsis"
done
for page in mossvale mossvale-admin; do
  [ "$(MANPATH=$MANUALS man -L zh_CN -w "$page")" = "$MANUALS/zh_CN/man1/$page.1.gz" ] || fail "man finds no Chinese $page"
done
echo "staged: both programs say $VERSION; man mossvale and man mossvale-admin work, in English and in Chinese"

# A user of the installed programs: a home of its own, no diary beside the
# program, so init makes the diary in the user's data folder.
export HOME="$WORK/home" XDG_RUNTIME_DIR="$WORK/runtime" QT_QPA_PLATFORM=xcb
unset XDG_DATA_HOME XDG_CONFIG_HOME # the diary and what the window remembers are this home's
mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
printf 'first-pass\n' | "$STAGE/usr/bin/mossvale-admin" init >"$WORK/init.log" 2>&1 ||
  fail "mossvale-admin init failed: $(cat "$WORK/init.log")"
DIARY="$HOME/.local/share/Mossvale/data.sql"
[ -f "$DIARY" ] || fail "init made no $DIARY: $(cat "$WORK/init.log")"
[ "$(stat -c %a "$(dirname "$DIARY")")" = 700 ] || fail "the diary's folder is not 0700"
[ "$(stat -c %a "$DIARY")" = 600 ] || fail "the diary is not 0600"

# The staged program, up to its password window, on an X server of its own.
# Xvfb picks a free display itself (-displayfd): other X servers on this
# machine may hold the usual numbers without a lock file in this /tmp.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$WORK/display" 2>"$WORK/xvfb.log" &
XVFB=$!
PROGRAM=
trap 'kill $PROGRAM $XVFB 2>/dev/null; wait 2>/dev/null; rm -rf "$WORK"' EXIT
for _ in $(seq 1 100); do
  [ -s "$WORK/display" ] && break
  sleep 0.1
done
[ -s "$WORK/display" ] || fail "Xvfb did not start: $(cat "$WORK/xvfb.log")"
export DISPLAY=":$(head -1 "$WORK/display")"

"$STAGE/usr/bin/mossvale" >"$WORK/program.log" 2>&1 &
PROGRAM=$!
shown=
for _ in $(seq 1 200); do
  if xdotool search --onlyvisible --name '^Form3$' >/dev/null 2>&1; then
    shown=1
    break
  fi
  kill -0 "$PROGRAM" 2>/dev/null || break
  sleep 0.1
done
[ -n "$shown" ] || fail "the staged program showed no password window: $(cat "$WORK/program.log")"
echo "staged program: the password window showed on the user's diary"
