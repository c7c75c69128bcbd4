#!/usr/bin/env bash
# The status menu on a real panel: under xfwm4 with tint2's system tray the
# tray icon is there, a click opens its menu, and the menu's reload, unhide
# and login-item commands act on the layout file and the autostart folder;
# its quit ends the program at once.
# usage: xvfb_tray.sh PATH_TO_TILORA
set -euo pipefail
source "$(dirname "$0")/xvfb_common.sh"
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
home="$work/home"
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

copy_program "$1"
mkdir -p "$home/Applications" "$work/empty"
mkdir -m 700 "$work/runtime"
python3 - "$home" <<'PY'
import json, os, sys
home = sys.argv[1]
for name in ("Alpha", "Beta"):
    os.makedirs(f"{home}/Applications/{name}.app/Contents/MacOS", exist_ok=True)
    with open(f"{home}/Applications/{name}.app/Contents/Info.plist", "w") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>'
                '<key>CFBundleExecutable</key><string>run</string></dict></plist>')
beta = f"{home}/Applications/Beta.app"
os.makedirs(f"{home}/.local/share/Tilora", exist_ok=True)
with open(f"{home}/.local/share/Tilora/layout.json", "w") as f:
    json.dump({"items": [{"app": {"_0": f"{home}/Applications/Alpha.app"}}, {"app": {"_0": beta}}],
               "hidden": [beta], "favorites": []}, f)
PY

start_xvfb 1280x800

export HOME="$home" XDG_RUNTIME_DIR="$work/runtime" \
  XDG_DATA_DIRS="$work/empty" QT_QPA_PLATFORM=xcb PROGRAM="$program" WORK="$work"
unset XDG_DATA_HOME XDG_CONFIG_HOME TILORA_DEBUG
dbus-run-session -- bash -euo pipefail -c '
fail() { echo "FAIL: $*"; tail -n 20 "$WORK/stderr" 2>/dev/null || true; exit 1; }
xfwm4 --compositor=off >"$WORK/xfwm4.log" 2>&1 &
for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break; sleep 0.05; done
tint2 >"$WORK/tint2.log" 2>&1 &
for _ in $(seq 100); do xprop -root _NET_SYSTEM_TRAY_S0 >/dev/null 2>&1 || true
  xdotool search --class tint2 >/dev/null 2>&1 && break; sleep 0.05; done
sleep 1

"$PROGRAM" --background 2>"$WORK/stderr" &
pid=$!
trap "kill $pid 2>/dev/null || true" EXIT
layout="$HOME/.local/share/Tilora/layout.json"
tray=""
for _ in $(seq 200); do
  for w in $(xdotool search --onlyvisible --class tilora 2>/dev/null); do
    size=$(xdotool getwindowgeometry "$w" | sed -n "s/.*Geometry: //p")
    w_=${size%x*}; h_=${size#*x}
    if [ "$w_" -le 64 ] && [ "$h_" -le 64 ]; then tray=$w; break; fi
  done
  [ -n "$tray" ] && break; sleep 0.05
done
[ -n "$tray" ] || fail "no tray icon in the panel"
echo "PASS the tray icon is in the panel"

# Opens the menu with a click on the icon and chooses the n-th enabled item.
choose() {
  before=$(xdotool search --onlyvisible --class tilora | wc -l)
  xdotool mousemove --window "$tray" 5 5 click 1
  for _ in $(seq 100); do
    [ "$(xdotool search --onlyvisible --class tilora | wc -l)" -gt "$before" ] && break; sleep 0.05
  done
  [ "$(xdotool search --onlyvisible --class tilora | wc -l)" -gt "$before" ] || fail "the menu did not open"
  sleep 0.3
  for _ in $(seq "$1"); do xdotool key Down; done
  xdotool key Return
  sleep 0.5
}

# Enabled items: open, reload, unhide (Beta is hidden), reset, hot corner, badge, login item (no Dock here).
mkdir -p "$HOME/Applications/Gamma.app/Contents"
printf "%s" "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleExecutable</key><string>run</string></dict></plist>" \
  >"$HOME/Applications/Gamma.app/Contents/Info.plist"
choose 2
for _ in $(seq 60); do grep -q "Gamma.app" "$layout" && break; sleep 0.05; done
grep -q "Gamma.app" "$layout" || fail "reload did not take the new application in"
echo "PASS the menu opens on a click; reload takes a new application in"

choose 3
for _ in $(seq 60); do python3 -c "import json,sys; sys.exit(0 if json.load(open(\"$layout\"))[\"hidden\"]==[] else 1)" && break; sleep 0.05; done
python3 -c "import json,sys; sys.exit(0 if json.load(open(\"$layout\"))[\"hidden\"]==[] else 1)" || fail "unhide left hidden applications"
echo "PASS unhide empties the hidden applications"

# Nothing hidden now: the unhide item is disabled and skipped.
entry="$HOME/.config/autostart/tilora.desktop"
choose 6
for _ in $(seq 60); do [ -f "$entry" ] && break; sleep 0.05; done
grep -q "^Exec=$PROGRAM --background$" "$entry" || fail "no autostart entry: $(cat "$entry" 2>/dev/null)"
choose 6
for _ in $(seq 60); do [ -f "$entry" ] || break; sleep 0.05; done
[ -f "$entry" ] && fail "the autostart entry was not removed"
echo "PASS the login item writes and removes the autostart entry"

# Open: the launcher shows from the menu, and the menu closing does not count as leaving it.
choose 1
timeout 10 xdotool search --sync --onlyvisible --name "^Tilora$" >/dev/null || fail "open did not show the launcher"
sleep 1
launcher=$(xdotool search --onlyvisible --name "^Tilora$" | head -n 1)
[ -n "$launcher" ] || fail "the launcher hid again after the menu closed"
[ "$(xdotool getwindowfocus)" = "$launcher" ] || fail "the launcher opened from the menu has no keyboard focus"
echo "PASS open shows the launcher, which stays with the keyboard after the menu closes"
kill -0 $pid || fail "the program ended"

# Quit, the menu'"'"'s last item: the program ends at once, with status 0.
xdotool key Escape
for _ in $(seq 100); do xdotool search --onlyvisible --name "^Tilora$" >/dev/null 2>&1 || break; sleep 0.05; done
before=$(xdotool search --onlyvisible --class tilora | wc -l)
xdotool mousemove --window "$tray" 5 5 click 1
for _ in $(seq 100); do [ "$(xdotool search --onlyvisible --class tilora | wc -l)" -gt "$before" ] && break; sleep 0.05; done
sleep 0.3
xdotool key Up
chosen=$(date +%s%N)
xdotool key Return
for _ in $(seq 500); do kill -0 $pid 2>/dev/null || break; sleep 0.01; done
kill -0 $pid 2>/dev/null && fail "quitting from the menu did not end the program within 5 s"
took=$(( ($(date +%s%N) - chosen) / 1000000 ))
status=0; wait $pid || status=$?
[ "$status" = 0 ] || fail "quitting from the menu ended the program with status $status"
[ "$took" -le 1000 ] || fail "quitting from the menu took $took ms"
echo "PASS quitting from the menu ends the program in $took ms, with status 0"
'
