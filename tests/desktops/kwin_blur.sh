#!/usr/bin/env bash
# The launcher on KWin 5.27 (kwin_wayland --virtual, 1920x1080, OpenGL through
# Mesa's software renderer, its blur effect on, its own session bus), over a
# bright striped window: native Wayland, it asks KWin's blur behind its
# window, and the stripes behind the veil go soft: the largest step between
# neighbouring pixels across the stripes falls from the sharp veil's to a
# fraction of it. Screenshots go through KWin's own screenshot interface.
# Needs KWin (Debian: kwin-wayland gjs netpbm; the test rig has them).
# usage: kwin_blur.sh BUILD/bin/tilora BUILD/bin/tilora_stripes_window
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
for tool in kwin_wayland gjs dbus-daemon python3; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (Debian: kwin-wayland gjs)"; exit 1; }
done
source "$here/common.sh"
prepare_launcher "$1"
cp "$2" "$work/stripes"
cp "$here/../tools/kwin_screenshot.js" "$work/"
# A copy without the file capabilities Debian gives the binary, which some
# sandboxes refuse to run; it keeps its name, which KWin's own Qt plugin checks.
mkdir -p "$work/kwin"
cp "$(command -v kwin_wayland)" "$work/kwin/kwin_wayland"
# The blur effect, as Plasma's defaults have it on.
mkdir -p "$desktop_home/.config"
printf '[Plugins]\nblurEnabled=true\n' >"$desktop_home/.config/kwinrc"
[ "$(id -u)" = 0 ] && chown -R 65534:65534 "$desktop_home"
chmod -R a+rX "$work/bin" "$work/libexec" "$work/stripes" "$work/kwin" "$work/kwin_screenshot.js"
start_session_bus
"${in_session[@]}" env KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1 "$work/kwin/kwin_wayland" --virtual --no-lockscreen \
  --width 1920 --height 1080 --socket tilora-kwin >"$work/kwin.log" 2>&1 &
pids+=($!)
kwin_up() { "${in_session[@]}" gdbus introspect --session -d org.kde.KWin -o /org/kde/KWin/ScreenShot2 >/dev/null 2>&1; }
wait_for 30 kwin_up || { tail -n 20 "$work/kwin.log"; fail "KWin did not start"; }
export WAYLAND_DISPLAY=tilora-kwin

shot=0
# The screen's row Y, at x 0 to 119 (three pairs of stripes): "R G B" lines.
screen_row() {  # y
  shot=$((shot + 1))
  local raw="$runtime/shot-$shot.raw" size
  size=$("${in_session[@]}" sh -c "gjs '$work/kwin_screenshot.js' 3>'$raw'" 2>>"$work/screenshot.log") || return 1
  read -r width height stride <<<"$size"
  complete() { [ "$(stat -c %s "$raw")" -ge $((stride * height)) ]; }
  wait_for 5 complete || return 1
  python3 -c '
import sys
raw, stride, y = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
data = open(raw, "rb").read()
for x in range(120):
    p = y * stride + 4 * x
    print(data[p + 2], data[p + 1], data[p])' "$raw" "$stride" "$1"
}
# The largest step between neighbouring pixels of the row, its brightest
# channel, and how much redder than green and blue its pixels are on average:
# yellow and magenta mixed by a blur are red, while each sharp stripe under a
# veil (or an opaque grey one) has a green or blue as bright as its red;
# "0 0 0" when KWin gave no screenshot.
measure() {  # y
  screen_row "$1" >"$work/row" || { echo "0 0 0"; return; }
  python3 -c '
import sys
c = [tuple(map(int, line.split())) for line in open(sys.argv[1])]
red = sum(p[0] - max(p[1], p[2]) for p in c) // len(c)
print(max(max(abs(a - b) for a, b in zip(c[i], c[i + 1])) for i in range(len(c) - 1)), max(max(p) for p in c), red)' "$work/row"
}

"${in_session[@]}" env QT_QPA_PLATFORM=wayland "$work/stripes" >"$work/stripes.log" 2>&1 &
pids+=($!)
bare() { read -r step brightest _ <<<"$(measure 1060)"; [ "$step" = 255 ]; }
wait_for 10 bare || fail "the striped window did not cover the screen"

"${launcher[@]}" WAYLAND_DISPLAY=tilora-kwin QT_QPA_PLATFORM=wayland "$work/bin/tilora" 2>>"$work/launcher.log" &
launcher_pid=$!
pids+=($launcher_pid)
veiled() { read -r step brightest _ <<<"$(measure 1060)"; ((brightest < 230)); }
wait_for 30 veiled || fail "no veil over the stripes within 30 s (step $step, brightest $brightest)"
sleep 1
read -r step brightest red <<<"$(measure 1060)"
read -r top_step _ top_red <<<"$(measure 4)"
echo "veil over the stripes under KWin: largest step $step below the grid, $top_step along the top; red over green and blue $red and $top_red"
((red >= 8 && top_red >= 8)) ||
  fail "under KWin the stripes behind the launcher are not mixed by a blur (red over green and blue: $red below the grid, $top_red along the top)"
((step <= 20 && top_step <= 20)) ||
  fail "under KWin the stripes behind the launcher are not blurred: a step of $step below the grid, $top_step along the top"
echo "PASS under KWin the launcher asks for blur behind it: the stripes go soft under the veil, over the whole output"
echo "kwin blur: all cases passed"
