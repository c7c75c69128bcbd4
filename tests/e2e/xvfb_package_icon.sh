#!/usr/bin/env bash
# An application installed by a real package while the launcher runs shows its
# own icon at the next showing, not the generic one: a tiny Debian package
# whose desktop entry goes into /usr/share/applications and whose icon (PNG
# and SVG, magenta) goes into the system's hicolor theme is installed with
# dpkg (its triggers refresh the theme's icon-theme.cache) while the launcher
# is resident; the next showing, searched for the package's name, has a
# magenta tile. The same again for an icon the package changes on upgrade
# (orange). The package has a name of its own and is always removed.
# Needs root and dpkg; skipped (77) otherwise.
# usage: xvfb_package_icon.sh PATH_TO_TILORA
set -euo pipefail
source "$(dirname "$0")/xvfb_common.sh"

if [ "$(id -u)" != 0 ] || ! command -v dpkg-deb >/dev/null || ! command -v dpkg >/dev/null; then
  echo "SKIP: installing a package needs root and dpkg"
  exit 77
fi

work=$(mktemp -d)
home="$work/home"
xvfb_pid="" pid=""
# Letters only: typed into the search field as it is.
word=$(head -c 512 /dev/urandom | tr -dc 'a-z' | cut -c 1-8)
package="tilora-e2e-icon-$word"
name="Tilorapkg$word"
installed=""

# dpkg waits for nobody: a lock another install holds is tried again for a while.
dpkg_retry() {
  local _
  for _ in $(seq 120); do
    if dpkg "$@" >>"$work/dpkg.log" 2>&1; then return 0; fi
    grep -q -i 'lock' "$work/dpkg.log" || return 1
    sleep 0.5
  done
  return 1
}
cleanup() {
  if [ -n "$installed" ]; then dpkg_retry --purge "$package" || echo "could not remove $package: $(tail -n 3 "$work/dpkg.log")"; fi
  stop_program_and_xvfb
}
trap cleanup EXIT

copy_program "$1"
mkdir -p "$home" "$work/empty"
mkdir -m 700 "$work/runtime"

# The package: VERSION and an icon COLOUR (ppm colour, SVG colour).
build_package() {  # VERSION PPM_COLOUR SVG_COLOUR
  local root="$work/pkg-$1"
  mkdir -p "$root/DEBIAN" "$root/usr/share/applications" "$root/usr/share/icons/hicolor/48x48/apps" \
    "$root/usr/share/icons/hicolor/scalable/apps"
  cat >"$root/DEBIAN/control" <<CONTROL
Package: $package
Version: $1
Architecture: all
Maintainer: Tilora tests <tests@invalid>
Description: a throw-away application of the launcher's tests
CONTROL
  cat >"$root/usr/share/applications/$package.desktop" <<ENTRY
[Desktop Entry]
Type=Application
Name=$name
Exec=true
Icon=$package
ENTRY
  ppmmake "$2" 48 48 | pnmtopng >"$root/usr/share/icons/hicolor/48x48/apps/$package.png"
  printf '<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48"><rect width="48" height="48" fill="%s"/></svg>\n' \
    "$3" >"$root/usr/share/icons/hicolor/scalable/apps/$package.svg"
  dpkg-deb --root-owner-group --build "$root" "$work/$package-$1.deb" >/dev/null
}
build_package 1.0 rgb:dc/14/dc '#dc14dc'
build_package 2.0 rgb:f0/82/0a '#f0820a'

run() {  # the program in a fixture home over the system's shared data
  env -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u QT_QPA_PLATFORMTHEME HOME="$home" XDG_RUNTIME_DIR="$work/runtime" \
    XDG_DATA_DIRS=/usr/share LC_ALL=ja_JP.UTF-8 QT_QPA_PLATFORM=xcb "$program" "$@"
}

# Pixels of the screen near a colour (R G B, within 40 on each).
pixels_like() {  # R G B
  xwd -root -silent | xwdtopnm 2>/dev/null | pnmtoplainpnm | awk -v R="$1" -v G="$2" -v B="$3" '
    NR <= 3 { next }
    { for (i = 1; i <= NF; i++) v[n++] = $i }
    END {
      for (i = 0; i + 2 < n; i += 3) {
        dr = v[i] - R; dg = v[i + 1] - G; db = v[i + 2] - B
        if (dr < 40 && dr > -40 && dg < 40 && dg > -40 && db < 40 && db > -40) c++
      }
      print c + 0
    }'
}

start_xvfb 1440x900
xdotool mousemove 1400 880
run 2>"$work/stderr" &
pid=$!
wait_for 20 shown || fail "the launcher did not show"
sleep 0.5
xdotool key Escape
wait_for 5 hidden || fail "Escape did not hide the launcher"

passed=0
# Shows the launcher, searches for the package's application and checks its
# tile is drawn in COLOUR (a tile's icon is thousands of pixels; the generic
# icon has none of it).
check_tile() {  # LABEL R G B
  run >/dev/null 2>>"$work/stderr" || fail "the second start failed"
  wait_for 10 shown || fail "the second start did not show the launcher"
  sleep 0.5
  xdotool type --delay 30 "$name"
  sleep 0.6
  local count
  count=$(pixels_like "$2" "$3" "$4")
  [ "$count" -gt 1000 ] || fail "$1: the tile does not show the package's icon ($count pixels of its colour)"
  echo "PASS $1 ($count pixels)"
  passed=$((passed + 1))
  xdotool key Escape Escape
  wait_for 5 hidden || fail "Escape did not hide the launcher"
}

installed=yes
dpkg_retry -i "$work/$package-1.0.deb" || fail "dpkg could not install the package: $(tail -n 5 "$work/dpkg.log")"
check_tile "an application installed while the launcher runs shows its icon" 220 20 220
dpkg_retry -i "$work/$package-2.0.deb" || fail "dpkg could not upgrade the package: $(tail -n 5 "$work/dpkg.log")"
check_tile "an icon the package's upgrade changes is drawn anew" 240 130 10
kill -0 "$pid" 2>/dev/null || fail "the program ended"
echo "e2e package icon: $passed passed, 0 failed"
