#!/usr/bin/env bash
# The launcher on GNOME Shell 43 (headless, 1920x1080, its own session bus and
# a stand-in system bus without logind), over a bright striped window. With no
# platform chosen it starts on GNOME's XWayland: the stripes show through its
# veil over the whole output, the top bar's strip too; Escape hides it, a
# second start shows it again, typing and Return start Safari, which gets no
# QT_QPA_PLATFORM from it. Then, measured and printed only: what GNOME shows
# behind the launcher on native Wayland (QT_QPA_PLATFORM=wayland), which is
# GNOME's black.
# Needs GNOME Shell (Debian: gnome-shell gjs xdotool netpbm; the test rig has
# them). Screenshots go through GNOME Shell's own screenshot interface.
# usage: gnome_backdrop.sh BUILD/bin/tilora BUILD/bin/tilora_stripes_window
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
for tool in gnome-shell gjs dbus-daemon xdotool pngtopnm python3; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (Debian: gnome-shell gjs xdotool netpbm)"; exit 1; }
done
source "$here/common.sh"
stripes=$2
prepare_launcher "$1"
cp "$stripes" "$work/stripes"
cp "$here/../tools/gnome_screenshot.js" "$work/"

# A session mode like the user's, without the overview it would open at start-up.
mkdir -p "$work/data/gnome-shell/modes"
echo '{"parentMode": "user", "hasOverview": false}' >"$work/data/gnome-shell/modes/tilora-test.json"
# The system bus GNOME asks for accounts, power and the like: nothing answers on it.
cat >"$work/system.conf" <<CONF
<busconfig><type>system</type><listen>unix:path=$runtime/system_bus</listen><auth>EXTERNAL</auth>
<policy context="default"><allow send_destination="*"/><allow receive_sender="*"/><allow own="*"/></policy></busconfig>
CONF
chmod -R a+rX "$work/data" "$work/system.conf" "$work/bin" "$work/libexec" "$work/stripes" "$work/gnome_screenshot.js"
"${in_session[@]}" dbus-daemon --config-file="$work/system.conf" --nofork --nopidfile >"$work/system-bus.log" 2>&1 &
pids+=($!)
wait_for 10 test -S "$runtime/system_bus" || fail "the stand-in system bus did not start"
start_session_bus
"${in_session[@]}" env DBUS_SYSTEM_BUS_ADDRESS="unix:path=$runtime/system_bus" XDG_DATA_DIRS="$work/data:/usr/share" \
  XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=GNOME \
  gnome-shell --headless --wayland --virtual-monitor 1920x1080 --mode=tilora-test --wayland-display=tilora-gnome \
  >"$work/gnome.log" 2>&1 &
pids+=($!)
started() { grep -q 'GNOME Shell started' "$work/gnome.log"; }
wait_for 30 started || { tail -n 30 "$work/gnome.log"; fail "GNOME Shell did not start"; }
# Its X server, started with it: the display it names, the key in the runtime folder.
x_display=$(sed -n 's/.*Using public X11 display \(:[0-9]*\).*/\1/p' "$work/gnome.log" | head -n 1)
x_auth=$(find "$runtime" -maxdepth 1 -name '.mutter-Xwaylandauth.*' | head -n 1)
[ -n "$x_display" ] && [ -n "$x_auth" ] || fail "GNOME Shell has no X server (log: $(grep -i xwayland "$work/gnome.log" | head -n 3))"
x() { "${in_session[@]}" env DISPLAY="$x_display" XAUTHORITY="$x_auth" "$@"; }
export WAYLAND_DISPLAY=tilora-gnome

shot=0
screenshot() {  # sets $png
  shot=$((shot + 1))
  png="$runtime/shot-$shot.png"
  "${in_session[@]}" gjs "$work/gnome_screenshot.js" "$png" || fail "no screenshot from GNOME Shell"
}
# Two points each on a yellow and a magenta stripe: of the top bar's strip and
# of the bare veil below the grid.
points=(5,4 25,4 5,1060 25,1060)
# Prints the points' colours; true when each pair differs (the stripes show)
# and none is a bare stripe (the veil lies over them).
stripes_through_veil() {
  screenshot
  pixels "$png" "${points[@]}" | python3 -c '
import sys
c = [tuple(map(int, line.split())) for line in sys.stdin]
print(" ".join("(%d,%d,%d)" % p for p in c))
differ = all(max(abs(a - b) for a, b in zip(c[i], c[i + 1])) > 20 for i in (0, 2))
veiled = all(max(p) < 230 for p in c)
sys.exit(0 if differ and veiled else 1)'
}
bare_stripes() { screenshot; [ "$(pixels "$png" 5,540 25,540 | tr '\n' ' ')" = "255 255 0 255 0 255 " ]; }

"${in_session[@]}" env QT_QPA_PLATFORM=wayland "$work/stripes" >"$work/stripes.log" 2>&1 &
pids+=($!)
wait_for 10 bare_stripes || fail "the striped window did not cover the screen"

# --- No platform chosen: the launcher finds GNOME and takes its X server.
"${launcher[@]}" WAYLAND_DISPLAY=tilora-gnome DISPLAY="$x_display" XAUTHORITY="$x_auth" "$work/bin/tilora" 2>>"$work/launcher.log" &
launcher_pid=$!
pids+=($launcher_pid)
launcher_shown() { [ -n "$(x xdotool search --onlyvisible --name '^Tilora$' 2>/dev/null)" ]; }
wait_for 30 launcher_shown || fail "no launcher window on GNOME's X server within 30 s (log: $(tail -n 3 "$work/launcher.log"))"
sleep 1
look=""
seen() { look=$(stripes_through_veil); }
wait_for 10 seen || fail "on GNOME the stripes do not show through the launcher's veil over the whole output: $look"
echo "PASS on GNOME the launcher starts on XWayland and the window behind shows through its veil, the top bar's strip too: $look"

hidden() { ! launcher_shown; }
x xdotool key Escape
wait_for 10 hidden || fail "on GNOME Escape did not hide the launcher"
wait_for 10 bare_stripes || fail "on GNOME the launcher hid but the screen is not the bare stripes"
"${launcher[@]}" WAYLAND_DISPLAY=tilora-gnome DISPLAY="$x_display" XAUTHORITY="$x_auth" "$work/bin/tilora" 2>>"$work/launcher.log" || fail "a second start on GNOME failed"
wait_for 20 launcher_shown || fail "on GNOME a second start did not show the launcher"
wait_for 10 seen || fail "on GNOME after a second start the stripes do not show through: $look"
echo "PASS on GNOME Escape hides the launcher and a second start shows it again"

sleep 0.5
x xdotool type --delay 60 safari
sleep 0.5
x xdotool key Return
marker="$launcher_home/launched/Safari.app"
wait_for 10 test -e "$marker" || fail "on GNOME typing safari and Return did not start Safari"
wait_for 10 hidden || fail "on GNOME the launcher stayed after starting Safari"
! grep -q '^QT_QPA_PLATFORM=' "$marker" || fail "the launcher's choice of XWayland reached Safari: $(grep '^QT_QPA_PLATFORM=' "$marker")"
echo "PASS on GNOME typing safari and Return start Safari, without the launcher's platform choice"

# --- Measured only: native Wayland, as a user who sets QT_QPA_PLATFORM=wayland has it.
kill "$launcher_pid"
launcher_ended() { ! kill -0 "$launcher_pid" 2>/dev/null; }
wait_for 10 launcher_ended || fail "the launcher did not end"
"${launcher[@]}" WAYLAND_DISPLAY=tilora-gnome QT_QPA_PLATFORM=wayland "$work/bin/tilora" 2>>"$work/launcher.log" &
pids+=($!)
sleep 5
stripes_through_veil >"$work/native" || true
echo "native Wayland on GNOME, top bar strip and veil (yellow, magenta): $(cat "$work/native")"
echo "gnome backdrop: all cases passed"
