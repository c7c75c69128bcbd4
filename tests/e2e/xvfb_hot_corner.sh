#!/usr/bin/env bash
# The hot corner in the real program on a private Xvfb screen without a window
# manager: with "hotCorner" = "topLeft" in the settings file and a start in the
# background, the pointer moved into the top-left corner toggles the launcher
# once per visit; at a Qt scale factor of 2 the bottom-right corner is still
# the screen's own. Also measures the process's CPU time over 10 s while hidden,
# first with the corner off (no timer runs), then with the corner chosen
# (sampling 20 times a second), reported against the aim of 0.5 % of one core.
# usage: xvfb_hot_corner.sh PATH_TO_TILORA
set -euo pipefail
source "$(dirname "$0")/xvfb_common.sh"

work=$(mktemp -d)
home="$work/home"
settings="$home/.config/com.corvanta.Tilora.plist"
xvfb_pid="" pid=""

trap stop_program_and_xvfb EXIT


write_settings() {  # CORNER or empty for none
  mkdir -p "$(dirname "$settings")"
  {
    echo '<?xml version="1.0" encoding="UTF-8"?>'
    echo '<plist version="1.0"><dict>'
    [ -z "$1" ] || echo "<key>hotCorner</key><string>$1</string>"
    echo '</dict></plist>'
  } >"$settings"
}

start() {  # [VAR=VALUE...] ARGS...
  local vars=()
  while [[ ${1:-} == *=* ]]; do vars+=("$1"); shift; done
  # Written anew by every start: left from the one before, it would end the wait at once.
  rm -f "$home/.local/share/Tilora/layout.json"
  env -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME="$home" XDG_RUNTIME_DIR="$work/runtime" \
    XDG_DATA_DIRS="$work/empty" LC_ALL=ja_JP.UTF-8 QT_QPA_PLATFORM=xcb "${vars[@]}" \
    "$program" "$@" 2>>"$work/stderr" &
  pid=$!
  # Launching has finished once the layout is written.
  wait_for 20 test -s "$home/.local/share/Tilora/layout.json" || fail "the program did not finish launching"
  sleep 0.5
}
stop() {
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=""
}

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }  # utime + stime, all threads
# The scheduler's exact running time of every thread, in nanoseconds.
cpu_ns() { cat /proc/"$pid"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%.0f", s }'; }
# CPU time of the program over 10 s, in per mille of one core: "ticks exact",
# from utime + stime (whole clock ticks) and from the scheduler's running time.
measure() {
  local t0 n0 t1 n1
  t0=$(cpu_ticks) n0=$(cpu_ns)
  sleep 10
  t1=$(cpu_ticks) n1=$(cpu_ns)
  kill -0 "$pid" 2>/dev/null || fail "the program ended while measured"
  awk -v d=$((t1 - t0)) -v hz="$(getconf CLK_TCK)" -v n0="$n0" -v n1="$n1" \
    'BEGIN { printf "%.1f %.2f\n", d / hz / 10 * 1000, (n1 - n0) / 1e9 / 10 * 1000 }'
}

fixture_home "$1"

start_xvfb 1440x900
xdotool mousemove 700 400

# 1. The corner off: the corner does nothing, and the hidden program is idle.
write_settings ""
start --background
hidden || fail "a start in the background showed the launcher"
read -r off_ticks off_cost < <(measure)
xdotool mousemove 0 0
sleep 0.6
hidden || fail "the corner toggled the launcher while no corner is chosen"
stop
xdotool mousemove 700 400

# 2. The top-left corner chosen.
write_settings topLeft
start --background
hidden || fail "a start in the background showed the launcher"
read -r on_ticks on_cost < <(measure)

xdotool mousemove 0 0
wait_for 3 shown || fail "the pointer in the top-left corner did not show the launcher"
sleep 1.2
shown || fail "resting in the corner toggled the launcher again"
echo "PASS the corner shows the launcher once per visit"

xdotool mousemove 700 400
sleep 0.3
shown || fail "leaving the corner hid the launcher"
xdotool mousemove 2 2  # within the 3 points of the corner
wait_for 3 hidden || fail "returning to the corner did not hide the launcher"
sleep 1.2
hidden || fail "resting in the corner showed the launcher again"
echo "PASS leaving and returning hides it"

# A stay shorter than the dwell does nothing.
xdotool mousemove 700 400
sleep 0.3
xdotool mousemove 0 0 sleep 0.04 mousemove 700 400
sleep 0.6
hidden || fail "a passage shorter than the dwell toggled the launcher"
echo "PASS a passage through the corner shorter than the dwell does nothing"

# Another corner of the screen does nothing.
xdotool mousemove 1439 0
sleep 0.6
hidden || fail "the top-right corner toggled the launcher"
xdotool mousemove 0 899
sleep 0.6
hidden || fail "the bottom-left corner toggled the launcher"
echo "PASS the other corners do nothing"

# A second start still hands over to the running program.
set +e
env -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME="$home" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb \
  timeout 10 "$program" 2>>"$work/stderr"
rc=$?
set -e
[ "$rc" = 0 ] || fail "a second start ended with $rc"
wait_for 3 shown || fail "a second start did not show the launcher"
echo "PASS a second start shows the running launcher"

stop

# 3. Qt at twice the X server's scale: the pointer is read in the server's
# pixels and the screens in Qt's coordinates; the bottom-right corner is still
# the screen's last pixel.
write_settings bottomRight
xdotool mousemove 700 400
start QT_SCALE_FACTOR=2 --background
xdotool mousemove 1439 899
wait_for 3 shown || fail "at scale 2, the pointer in the bottom-right corner did not show the launcher"
xdotool mousemove 700 400
sleep 0.3
xdotool mousemove 1437 897  # 1 point (2 pixels) in from each edge
wait_for 3 hidden || fail "at scale 2, returning to the bottom-right corner did not hide the launcher"
xdotool mousemove 700 400
sleep 0.3
xdotool mousemove 1427 887  # 6 points in: outside the 3-point corner
sleep 0.6
hidden || fail "at scale 2, a pointer 6 points from the corner toggled the launcher"
echo "PASS at scale 2 the bottom-right corner is the screen's own"

echo "CPU over 10 s while hidden, per mille of one core (utime+stime / scheduler's running time):" \
  "corner off ${off_ticks} / ${off_cost}, corner chosen ${on_ticks} / ${on_cost}"
# Clock ticks are 10 ms each: the limits apply to the scheduler's exact figure.
# The aim for the sampling is under 5 per mille; on a loaded machine each of
# the 20 wake-ups a second costs more (cache and context switches), so the
# check here is a bound that only a busy loop or a runaway timer would cross.
awk -v c="$on_cost" 'BEGIN { exit !(c < 20) }' || fail "sampling the corner cost ${on_cost} per mille of one core (bound 20)"
awk -v c="$on_cost" 'BEGIN { exit !(c < 5) }' || echo "NOTE: above the aim of 5 per mille (load average $(cut -d' ' -f1 /proc/loadavg))"
awk -v c="$off_cost" 'BEGIN { exit !(c < 0.5) }' || fail "the idle program with the corner off cost ${off_cost} per mille"
echo "e2e hot corner: 6 passed, 0 failed"
