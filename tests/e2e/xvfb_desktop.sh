#!/usr/bin/env bash
# The launcher on a real desktop: a window manager (xfwm4) and a panel with a
# task bar (tint2) on a private Xvfb screen. The shown launcher covers the
# whole screen, panel included, with no frame; it asks to stay out of the task
# bar and the window switcher and to be on every workspace; and after a
# second start, while another application had the focus and the window manager
# prevents focus stealing, it takes the keyboard:
# typed text reaches its search field and Return launches what it found.
# The window manager holds Alt+Space: the refused hot key is logged once.
# usage: xvfb_desktop.sh PATH_TO_TILORA
set -euo pipefail
source "$(dirname "$0")/xvfb_common.sh"

work=$(mktemp -d)
home="$work/home"
xvfb_pid="" session_pid=""

cleanup() {
  [ -z "$session_pid" ] || kill "$session_pid" 2>/dev/null || true
  pkill -f "$work/tilora" 2>/dev/null || true
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fixture_home "$1"

start_xvfb 1440x900

# The desktop and every step run inside one private D-Bus session (the window
# manager's settings live there).
export HOME="$home" XDG_RUNTIME_DIR="$work/runtime" \
  XDG_DATA_DIRS="$work/empty" QT_QPA_PLATFORM=xcb PROGRAM="$program" WORK="$work"
unset XDG_DATA_HOME XDG_CONFIG_HOME TILORA_DEBUG
dbus-run-session -- bash -euo pipefail -c '
fail() {
  echo "FAIL: $*"
  xwd -root -silent 2>/dev/null | xwdtopnm 2>/dev/null | pnmtopng >"${TMPDIR:-/tmp}/tilora-desktop-failure.png" 2>/dev/null &&
    echo "screen at the failure: ${TMPDIR:-/tmp}/tilora-desktop-failure.png"
  tail -n 20 "$WORK/stderr" 2>/dev/null || true
  exit 1
}
xfwm4 --compositor=off >"$WORK/xfwm4.log" 2>&1 &
for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break; sleep 0.05; done
# The window manager keeps other applications from taking the focus on their own.
xfconf-query -c xfwm4 -p /general/prevent_focus_stealing -n -t bool -s true 2>/dev/null ||
  xfconf-query -c xfwm4 -p /general/prevent_focus_stealing -s true
[ "$(xfconf-query -c xfwm4 -p /general/prevent_focus_stealing)" = true ] || fail "focus stealing prevention is not on"
tint2 >"$WORK/tint2.log" 2>&1 &
sleep 1.5

"$PROGRAM" 2>"$WORK/stderr" &
timeout 20 xdotool search --sync --onlyvisible --name "^Tilora$" >/dev/null || fail "the launcher did not show"
sleep 0.6
win=$(xdotool search --onlyvisible --name "^Tilora$" | head -n 1)

geometry=$(xdotool getwindowgeometry "$win")
echo "$geometry" | grep -q "Position: 0,0" || fail "not at the top left: $geometry"
echo "$geometry" | grep -q "Geometry: 1440x900" || fail "does not cover the screen: $geometry"
extents=$(xprop -id "$win" _NET_FRAME_EXTENTS 2>/dev/null || true)
case "$extents" in *"= 0, 0, 0, 0"*|*"not found"*|"") ;; *) fail "a window frame: $extents" ;; esac
echo "PASS covers the whole screen, the panel included, without a frame"

state=$(xprop -id "$win" _NET_WM_STATE)
for s in _NET_WM_STATE_SKIP_TASKBAR _NET_WM_STATE_SKIP_PAGER _NET_WM_STATE_ABOVE; do
  echo "$state" | grep -q "$s" || fail "missing $s: $state"
done
xprop -id "$win" _NET_WM_DESKTOP | grep -q 4294967295 || fail "not on every workspace"
echo "PASS out of the task bar and the window switcher, above the others, on every workspace"

# xfwm4 keeps Alt+Space for its window menu: the hot key is refused, logged once, and nothing else changes.
lines=$(grep -c "^Tilora: ショートカットを登録できませんでした (" "$WORK/stderr" || true)
[ "$lines" = 1 ] || fail "expected one line about the refused shortcut, got $lines"
echo "PASS the shortcut the window manager holds is logged once: $(grep "^Tilora: ショートカット" "$WORK/stderr")"

# Hidden; another application takes the focus; a second start brings the launcher back with the keyboard.
xdotool key Escape
for _ in $(seq 100); do xdotool search --onlyvisible --name "^Tilora$" >/dev/null 2>&1 || break; sleep 0.05; done
xmessage -geometry 400x100+300+300 "another application" 2>/dev/null &
other=""
for _ in $(seq 100); do other=$(xdotool search --onlyvisible --name "^xmessage$" 2>/dev/null | head -n 1) && [ -n "$other" ] && break; sleep 0.05; done
[ -n "$other" ] || fail "the other application did not show"
xdotool windowactivate --sync "$other"
[ "$(xdotool getwindowfocus)" = "$other" ] || fail "the other application did not take the focus"
# Started as a desktop starts programs: with a startup-notification identity, which the running one takes over.
DESKTOP_STARTUP_ID="e2e-test/tilora/1-0-host_TIME0" "$PROGRAM" 2>>"$WORK/stderr" || fail "the second start failed"
timeout 10 xdotool search --sync --onlyvisible --name "^Tilora$" >/dev/null || fail "the launcher did not come back"
sleep 0.6
win=$(xdotool search --onlyvisible --name "^Tilora$" | head -n 1)
[ "$(xdotool getwindowfocus)" = "$win" ] || fail "the launcher is shown without the keyboard focus (focus: $(xdotool getwindowfocus), launcher: $win)"
xprop -id "$win" _NET_STARTUP_ID | grep -qF "\"e2e-test/tilora/1-0-host_TIME0\"" ||
  fail "the identity of the second start was not taken over: $(xprop -id "$win" _NET_STARTUP_ID)"
xdotool type --delay 30 Safari
sleep 0.3
xdotool key Return
for _ in $(seq 100); do [ -e "$HOME/launched/Safari.app" ] && break; sleep 0.05; done
[ -e "$HOME/launched/Safari.app" ] || fail "typed text after a second start did not reach the launcher"
echo "PASS a second start handed over its startup identity and the launcher had the keyboard: typed Safari and Return launched it"
'
echo "e2e Xvfb desktop: all cases passed"
