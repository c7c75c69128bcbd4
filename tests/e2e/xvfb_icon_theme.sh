#!/usr/bin/env bash
# Icons follow the icon theme the X settings manager names. A stand-in
# manager owns _XSETTINGS_S0 on a private Xvfb and names a fixture theme; the
# one tile, a desktop entry whose icon is a theme name, shows that theme's
# icon (blue) instead of GTK's configured theme's (green) or hicolor's (red),
# in the window and in the headless picture. A name that is not installed, or
# a hostile property, leaves the GTK theme in use and the program running.
# usage: xvfb_icon_theme.sh PATH_TO_TILORA PATH_TO_XSETTINGS_OWNER
set -euo pipefail
source "$(dirname "$0")/xvfb_common.sh"
owner_program="$2"
regressions="$(dirname "$0")/../regressions/xsettings"

work=$(mktemp -d)
home="$work/home"
xvfb_pid="" pid="" owner_pid=""
cleanup() {
  [ -z "$owner_pid" ] || kill "$owner_pid" 2>/dev/null || true
  stop_program_and_xvfb
}
trap cleanup EXIT

copy_program "$1"
mkdir -p "$home/.local/share/applications" "$home/.config/gtk-3.0"
mkdir -m 700 "$work/runtime"
cat >"$home/.local/share/applications/themed.desktop" <<'ENTRY'
[Desktop Entry]
Type=Application
Name=Themed
Exec=true
Icon=tilora-xsettings-fixture
ENTRY
printf '[Settings]\ngtk-icon-theme-name=GtkFixture\n' >"$home/.config/gtk-3.0/settings.ini"

# Three themes: hicolor (red), the one GTK's settings name (green) and the one
# the settings manager will name (blue), each with the same icon name.
icons="$work/share/icons"
theme() {  # NAME COLOUR
  mkdir -p "$icons/$1/48x48/apps"
  printf '[Icon Theme]\nName=%s\nInherits=hicolor\nDirectories=48x48/apps\n\n[48x48/apps]\nSize=48\nType=Fixed\n' \
    "$1" >"$icons/$1/index.theme"
  ppmmake "$2" 48 48 | pnmtopng >"$icons/$1/48x48/apps/tilora-xsettings-fixture.png"
}
theme hicolor rgb:dc/14/14
theme GtkFixture rgb:14/c8/14
theme XFixture rgb:14/14/dc

run_env=(env -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u QT_QPA_PLATFORMTHEME HOME="$home" XDG_RUNTIME_DIR="$work/runtime"
         XDG_DATA_DIRS="$work/share" LC_ALL=ja_JP.UTF-8)

# The colour that covers most of an area of a PPM image on standard input:
# red, green, blue or none.
dominant() {  # LEFT TOP WIDTH HEIGHT
  pamcut -left "$1" -top "$2" -width "$3" -height "$4" | pnmtoplainpnm | awk '
    NR == 1 { next } NR == 2 { next } NR == 3 { next }
    { for (i = 1; i <= NF; i++) v[n++] = $i }
    END {
      for (i = 0; i + 2 < n; i += 3) {
        r = v[i]; g = v[i + 1]; b = v[i + 2]
        if (r > 150 && g < 90 && b < 90) red++
        else if (g > 130 && r < 90 && b < 90) green++
        else if (b > 150 && r < 90 && g < 90) blue++
      }
      best = "none"; most = 400
      if (red > most) { best = "red"; most = red }
      if (green > most) { best = "green"; most = green }
      if (blue > most) { best = "blue"; most = blue }
      print best
    }'
}
# The first cell of the grid at 1440x900: 172 x 140 points from (118, 120).
tile_colour() { xwd -root -silent | xwdtopnm 2>/dev/null | dominant 118 120 172 140; }

start_owner() {  # ARGS of the stand-in manager
  "$owner_program" "$@" >"$work/owner.out" 2>>"$work/owner.err" &
  owner_pid=$!
  for _ in $(seq 100); do grep -q ready "$work/owner.out" 2>/dev/null && return 0; sleep 0.05; done
  fail "the stand-in settings manager did not start: $(cat "$work/owner.err")"
}
stop_owner() {
  kill "$owner_pid" 2>/dev/null || true
  wait "$owner_pid" 2>/dev/null || true
  owner_pid=""
}

show_and_read() {  # prints the colour of the one tile in the shown window
  "${run_env[@]}" QT_QPA_PLATFORM=xcb "$program" 2>>"$work/stderr" &
  pid=$!
  timeout 20 xdotool search --sync --onlyvisible --name '^Tilora$' >/dev/null || fail "the launcher did not show"
  sleep 0.6  # the appearing animation (0.18 s) is over
  kill -0 "$pid" 2>/dev/null || fail "the program ended"
  tile_colour
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=""
}

start_xvfb 1440x900
xdotool mousemove 1400 880

passed=0
check() {  # LABEL EXPECTED ACTUAL
  [ "$2" = "$3" ] || fail "$1: the tile's icon is $3, expected $2"
  echo "PASS $1"
  passed=$((passed + 1))
}

check "without a settings manager, GTK's configured theme" green "$(show_and_read)"

start_owner Net/ThemeName=Whatever Net/IconThemeName=XFixture Gtk/FontName="Sans 10"
check "the theme the settings manager names" blue "$(show_and_read)"

# The headless picture reads the same settings over its own connection.
"${run_env[@]}" "$program" --render-png "$work/picture.png" --screen-size 1440x900 2>>"$work/stderr" ||
  fail "the headless picture failed"
check "the headless picture shows the same theme" blue "$(pngtopnm "$work/picture.png" | dominant 118 120 172 140)"
stop_owner

start_owner Net/IconThemeName=NotInstalled
check "a theme that is not installed: GTK's configured theme" green "$(show_and_read)"
stop_owner

for file in "$regressions"/*; do
  start_owner --raw "$file"
  check "hostile property $(basename "$file"): GTK's configured theme" green "$(show_and_read)"
  stop_owner
done
echo "e2e icon theme: $passed passed, 0 failed"
