#!/usr/bin/env bash
# The backdrop in the real program under Xvfb: over a screen whose left half
# is orange and right half blue, the panel shows each colour darkened on its
# side, the same at a cold start (whose first picture the X server reduces
# itself) and at a later showing by the hot key (a full grab), on a screen
# whose size is no multiple of 4. Blur behind the window is asked for only
# once the compositor announces it (KWin's root property).
# usage: xvfb_backdrop.sh PATH_TO_TILORA
set -euo pipefail
source "$(dirname "$0")/xvfb_common.sh"

work=$(mktemp -d)
home="$work/home"
xvfb_pid="" pid="" left="" right=""

cleanup() {
  for p in $left $right; do kill "$p" 2>/dev/null || true; done
  stop_program_and_xvfb
}
trap cleanup EXIT

fixture_home "$1"
start_xvfb 1366x770

# The screen behind: two windows of one colour each, side by side.
half() {  # GEOMETRY COLOUR
  xclock -geometry "$1" -bw 0 -bg "$2" -fg "$2" -hd "$2" -hl "$2" 2>/dev/null &
}
half 683x770+0+0 '#c86432'
left=$!
half 683x770+683+0 '#3264c8'
right=$!
wait_for 10 bash -c '[ "$(xdotool search --onlyvisible --class xclock 2>/dev/null | wc -l)" = 2 ]' ||
  fail "the coloured windows did not show"

env -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME="$home" XDG_RUNTIME_DIR="$work/runtime" XDG_DATA_DIRS="$work/empty" \
  QT_QPA_PLATFORM=xcb "$program" 2>"$work/stderr" &
pid=$!

# At points away from the grid, the top strip and the middle: each channel
# within 10 of its half's colour darkened by the material (0.3) and the veil
# (0.22). Prints what differs.
check_colours() {
  xwd -root -silent | python3 -c '
import struct, sys
data = sys.stdin.buffer.read()
h = struct.unpack(">25I", data[:100])
size, bpl, colours = h[0], h[12], h[19]
offset = size + colours * 12
keep = (1 - 0.3) * (1 - 0.22)
orange, blue = (200, 100, 50), (50, 100, 200)
bad = []
for x, y, colour in ((12, 300, orange), (12, 760, orange), (1354, 300, blue), (1354, 760, blue)):
    b, g, r = data[offset + y * bpl + 4 * x: offset + y * bpl + 4 * x + 3]
    want = [round(c * keep) for c in colour]
    if any(abs(v - w) > 10 for v, w in zip((r, g, b), want)):
        bad.append(f"({x}, {y}): {r} {g} {b}, expected about {want[0]} {want[1]} {want[2]}")
print("; ".join(bad))
sys.exit(1 if bad else 0)
'
}

wait_for 20 shown || fail "the launcher did not show"
sleep 1  # the appearing zoom, and the full-size material made after the first frames
report=$(check_colours) || fail "cold start: the backdrop is not the screen darkened: $report"
echo "PASS cold start: each half of the screen shows through darkened"

xdotool key Escape
wait_for 5 hidden || fail "Escape did not hide the launcher"
sleep 0.5
xdotool key alt+space
wait_for 5 shown || fail "Alt+Space did not show the launcher"
sleep 1
report=$(check_colours) || fail "hot key: the backdrop is not the screen darkened: $report"
echo "PASS hot key: the same"

# Blur behind: asked for only where the compositor announces it, as KWin does
# with a root property of the name while its blur effect runs.
blur=_KDE_NET_WM_BLUR_BEHIND_REGION
window_blur() { xprop -id "$(xdotool search --onlyvisible --name '^Tilora$' | head -n 1)" "$blur" 2>/dev/null; }
case "$(window_blur)" in *"(CARDINAL)"*) fail "blur behind asked for without the compositor's announcement: $(window_blur)" ;; esac
xdotool key Escape
wait_for 5 hidden || fail "Escape did not hide the launcher"
xprop -root -f "$blur" 32c -set "$blur" 0
sleep 0.5
xdotool key alt+space
wait_for 5 shown || fail "Alt+Space did not show the launcher"
case "$(window_blur)" in *"(CARDINAL)"*) ;; *) fail "the compositor announces blur behind and the launcher did not ask for it: $(window_blur)" ;; esac
sleep 1
report=$(check_colours) || fail "with blur behind asked for: the veil is not as before: $report"
echo "PASS blur behind is asked for only where the compositor announces it ($(window_blur)), the veil as before"
echo "e2e Xvfb backdrop: all cases passed"
