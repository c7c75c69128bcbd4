#!/usr/bin/env bash
# CPU time of the hidden launcher while the hot corner samples the pointer,
# beside the same program with no corner chosen, both running at the same
# time on one private Xvfb screen (so both see the same load), each with its
# own home. Prints, per round and for all rounds, the CPU time of each process
# in per cent of one core (from the scheduler's running time of every thread,
# /proc/<pid>/task/*/schedstat, and from utime + stime of /proc/<pid>/stat) and
# its context switches a second (every thread, voluntary and not). With a
# second program, that one runs beside them with the corner chosen too
# ("other"): a before and after in the same minutes.
# usage: bench/hot_corner_cpu.sh PATH_TO_TILORA [SECONDS_PER_ROUND] [ROUNDS] [OTHER_TILORA]
set -euo pipefail
source "$(dirname "$0")/../tests/e2e/xvfb_common.sh"
seconds=${2:-60}
rounds=${3:-3}
other=${4:-}

work=$(mktemp -d)
xvfb_pid="" pid="" pid_off="" pid_on="" pid_other=""
cleanup() {
  for p in $pid_off $pid_on $pid_other; do kill "$p" 2>/dev/null || true; done
  stop_program_and_xvfb
}
trap cleanup EXIT

# Each build as the command and the launcher it starts (bin/ and libexec/tilora/).
copy_build() {  # COMMAND DEST
  mkdir -p "$2/bin" "$2/libexec/tilora"
  cp "$1" "$2/bin/tilora"
  cp "$(dirname "$1")/../libexec/tilora/tilora" "$2/libexec/tilora/tilora"
}
copy_build "$1" "$work/this"
[ -z "$other" ] || copy_build "$other" "$work/other"
kinds="off on"
[ -z "$other" ] || kinds="off on other"
for which in $kinds; do
  python3 "$(dirname "$0")/../tests/fixtures/make_home.py" "$work/$which" >/dev/null
  mkdir -p "$work/$which/.config" "$work/runtime-$which"
  chmod 700 "$work/runtime-$which"
done
corner() {  # HOME CORNER-or-empty
  {
    echo '<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>'
    [ -z "$2" ] || echo "<key>hotCorner</key><string>$2</string>"
    echo '</dict></plist>'
  } >"$1/.config/com.corvanta.Tilora.plist"
}
corner "$work/off" ""
corner "$work/on" topLeft
[ -z "$other" ] || corner "$work/other" topLeft
mkdir -p "$work/empty"

start_xvfb 1440x900
xdotool mousemove 700 400

launch() {  # WHICH; its process id goes to pid_WHICH
  local program="$work/this/bin/tilora"
  [ "$1" != other ] || program="$work/other/bin/tilora"
  env -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME="$work/$1" XDG_RUNTIME_DIR="$work/runtime-$1" \
    XDG_DATA_DIRS="$work/empty" LC_ALL=ja_JP.UTF-8 QT_QPA_PLATFORM=xcb \
    "$program" --background 2>>"$work/stderr-$1" >/dev/null &
  printf -v "pid_$1" '%s' $!
}
# Scheduler's running time of every thread (ns), utime + stime (ticks), context switches.
sample() {
  local ns ticks switches
  ns=$(cat /proc/"$1"/task/*/schedstat | awk '{ s += $1 } END { printf "%.0f", s }')
  ticks=$(awk '{ print $14 + $15 }' /proc/"$1"/stat)
  switches=$(cat /proc/"$1"/task/*/status | awk '/ctxt_switches/ { s += $2 } END { print s }')
  echo "$ns $ticks $switches"
}

hz=$(getconf CLK_TCK)
printf '%-6s %-6s %10s %10s %12s   %s\n' round corner "sched %" "ticks %" "switches/s" "load"
for round in $(seq "$rounds"); do
  # One after the other: each has finished launching once its layout is written anew.
  for h in $kinds; do
    rm -f "$work/$h/.local/share/Tilora/layout.json"
    launch "$h"
    for _ in $(seq 200); do [ -s "$work/$h/.local/share/Tilora/layout.json" ] && break; sleep 0.05; done
  done
  # Start-up's worker threads end after 30 s idle (Qt's thread pool): the
  # time of a thread that ends while measured would be lost from the sum.
  sleep 35
  declare -A before=()
  for h in $kinds; do
    p_var=pid_$h
    before[$h]=$(sample "${!p_var}")
  done
  sleep "$seconds"
  load=$(cut -d' ' -f1-3 /proc/loadavg)
  for h in $kinds; do
    p_var=pid_$h
    if ! kill -0 "${!p_var}" 2>/dev/null; then
      echo "the program ($h) ended:"
      tail -n 5 "$work/stderr-$h"
      exit 1
    fi
    read -r n0 t0 c0 <<<"${before[$h]}"
    read -r n1 t1 c1 < <(sample "${!p_var}")
    awk -v s="$seconds" -v hz="$hz" -v r="$round" -v h="$h" -v l="$load" \
      -v n=$((n1 - n0)) -v t=$((t1 - t0)) -v c=$((c1 - c0)) '
      BEGIN { printf "%-6s %-6s %10.3f %10.3f %12.1f   %s\n", r, h, n / 1e9 / s * 100, t / hz / s * 100, c / s, l }'
  done | tee -a "$work/rows"
  kill $pid_off $pid_on $pid_other
  wait $pid_off $pid_on $pid_other 2>/dev/null || true
  pid_off="" pid_on="" pid_other=""
done
awk '{ sum[$2] += $3; n[$2]++; if (!($2 in lo) || $3 < lo[$2]) lo[$2] = $3; if ($3 > hi[$2]) hi[$2] = $3 }
     END { for (h in sum) printf "%-6s %.3f %% of one core on average (%.3f to %.3f) over %d rounds\n", h, sum[h] / n[h], lo[h], hi[h], n[h] }' \
  "$work/rows" | sort
