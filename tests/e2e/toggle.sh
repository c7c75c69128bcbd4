#!/usr/bin/env bash
# `tilora --toggle`, the command a desktop shortcut runs: a cold start shows
# the launcher, the next start hides it, the one after shows it again; a plain
# second start keeps it shown. Under Xvfb (X11) and headless sway (Wayland),
# where Alt+Space reaches the shown window as an ordinary key (no grab there)
# and hides it.
# usage: toggle.sh PATH_TO_TILORA
set -euo pipefail
source "$(dirname "$0")/xvfb_common.sh"
source "$(dirname "$0")/../tools/headless_sway.sh"
work=$(mktemp -d)
xvfb_pid="" pid="" sway_pid="" keyboard_pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  [ -n "$keyboard_pid" ] && kill "$keyboard_pid" 2>/dev/null || true
  [ -n "$sway_pid" ] && kill "$sway_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
for tool in Xvfb xdotool sway swaymsg wtype python3; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done
home="$work/home"
fixture_home "$1"
unset WAYLAND_DISPLAY WAYLAND_SOCKET SWAYSOCK
export XDG_RUNTIME_DIR="$work/runtime"

run_tilora() {  # platform, arguments: runs the command and waits for it
  local platform=$1
  shift
  timeout 20 env -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u DBUS_SESSION_BUS_ADDRESS -u XDG_ACTIVATION_TOKEN \
    -u DESKTOP_STARTUP_ID HOME="$home" XDG_DATA_DIRS="$work/empty" LC_ALL=C.UTF-8 QT_QPA_PLATFORM="$platform" \
    "$program" "$@" 2>>"$work/stderr"
}
start_tilora() {  # platform, arguments: the resident launcher, as $pid
  local platform=$1
  shift
  env -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u DBUS_SESSION_BUS_ADDRESS -u XDG_ACTIVATION_TOKEN -u DESKTOP_STARTUP_ID \
    HOME="$home" XDG_DATA_DIRS="$work/empty" LC_ALL=C.UTF-8 QT_QPA_PLATFORM="$platform" \
    "$program" "$@" 2>>"$work/stderr" &
  pid=$!
}
alive() { kill -0 "$pid" 2>/dev/null; }
stop_tilora() {
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=""
}

# The toggles, the same on each display server: $1 the platform, $2 and $3
# the conditions "shown" and "hidden" there.
toggles() {
  local platform=$1 is_shown=$2 is_hidden=$3
  start_tilora "$platform" --toggle
  wait_for 30 "$is_shown" || fail "$platform: a cold start with --toggle did not show the launcher"
  sleep 0.5  # the appearance
  run_tilora "$platform" --toggle || fail "$platform: the second start with --toggle failed"
  wait_for 10 "$is_hidden" || fail "$platform: --toggle did not hide the shown launcher"
  alive || fail "$platform: the launcher ended"
  run_tilora "$platform" --toggle || fail "$platform: the third start with --toggle failed"
  wait_for 10 "$is_shown" || fail "$platform: --toggle did not show the hidden launcher"
  sleep 0.5
  run_tilora "$platform" || fail "$platform: a plain second start failed"
  sleep 1
  "$is_shown" || fail "$platform: a plain second start hid the shown launcher"
  echo "PASS $platform: cold --toggle shows, --toggle hides, --toggle shows, a plain start keeps it shown"
}

# --- X11: Xvfb, no window manager.
start_xvfb 1280x800
toggles xcb shown hidden
# A cold start in the background, then --toggle: shows it.
stop_tilora
start_tilora xcb --background
sleep 2
hidden || fail "xcb: a start in the background showed the launcher"
run_tilora xcb --toggle || fail "xcb: --toggle after a start in the background failed"
wait_for 10 shown || fail "xcb: --toggle did not show the launcher started in the background"
echo "PASS xcb: --toggle shows the launcher started in the background"
stop_tilora
kill "$xvfb_pid" 2>/dev/null || true
xvfb_pid=""
unset DISPLAY

# --- Wayland: headless sway, no key bindings of its own.
sway_dir="$work/sway"
mkdir -m 700 "$sway_dir"
printf 'xwayland disable\noutput HEADLESS-1 resolution 1280x720\n' >"$sway_dir/config"
start_headless_sway "$sway_dir" "$work/sway.log"
wait_for 20 sway_ready || { echo "FAIL: sway did not start"; tail -n 30 "$work/sway.log"; exit 1; }
export WAYLAND_DISPLAY SWAYSOCK
# A keyboard that stays on the seat (see wayland_start.sh).
wtype -s 1800000 2>/dev/null &
keyboard_pid=$!
sway_window() {  # shown or hidden: the program's window in sway's tree
  swaymsg -s "$SWAYSOCK" -r -t get_tree 2>/dev/null | python3 -c '
import json, sys
def nodes(n):
    yield n
    for child in n.get("nodes", []) + n.get("floating_nodes", []):
        yield from nodes(child)
mine = [n for n in nodes(json.load(sys.stdin)) if n.get("pid") == int(sys.argv[1]) and n.get("app_id") == "tilora"]
print("shown" if any(n.get("visible") for n in mine) else "hidden")' "$pid"
}
sway_shown() { [ "$(sway_window)" = shown ]; }
sway_hidden() { [ "$(sway_window)" = hidden ]; }
toggles wayland sway_shown sway_hidden

# Alt+Space while shown: sway binds nothing, so the key reaches the window
# and hides the launcher (that it types nothing, the window's own test shows).
hid=no
for _ in $(seq 8); do
  wtype -s 300 -M alt -k space -m alt 2>>"$work/wtype.err" || true
  if wait_for 2 sway_hidden; then hid=yes; break; fi
done
[ "$hid" = yes ] || fail "wayland: Alt+Space did not hide the shown launcher"
alive || fail "wayland: the launcher ended after Alt+Space"
echo "PASS wayland: Alt+Space reaching the window hides the launcher"
