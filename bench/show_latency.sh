#!/usr/bin/env bash
# Summoning to first frame: how long a person waits for the launcher, under a
# private Xvfb of 1920x1080 with 500 generated desktop entries with icons,
# against two floors run in the same loop: F, a bare X client that maps a
# full-screen window and draws one frame, and Q, a Qt Widgets program with one
# full-screen label. Runs interleaved, one at a time, N times:
#   F; Q; Tilora cold start (fresh home); hot key (Alt+Space); second start;
# each Tilora showing is hidden again with Escape. Then once, on the running
# instance: every page shown (Right arrow), its resident memory, and its CPU
# time while hidden and idle. Prints medians and p90s, the ratios with their
# targets, and every run whose floor was off by more than 3x its median.
# Builds nothing.
#
# usage: bench/show_latency.sh [-n N] [--entries N] [--idle-seconds S] [--pause-ms MS] [--raw FILE] BUILD_DIR
#        bench/show_latency.sh [OPTIONS] --tilora PATH --probe PATH --floor-xcb PATH --floor-qt PATH
# BUILD_DIR holds bin/tilora, bin/tilora_show_probe, bin/tilora_floor_xcb and bin/tilora_floor_qt.
# Exit status 1 when a figure is missing from any run.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

runs=20 idle=10 pause_ms=1000 raw="" count=500 size=1920x1080
tilora="" probe="" floor_xcb="" floor_qt=""
while (($#)); do
  case "$1" in
    -n) runs="$2"; shift 2 ;;
    --entries) count="$2"; shift 2 ;;
    --idle-seconds) idle="$2"; shift 2 ;;
    --pause-ms) pause_ms="$2"; shift 2 ;;
    --raw) raw="$2"; shift 2 ;;
    --tilora) tilora="$2"; shift 2 ;;
    --probe) probe="$2"; shift 2 ;;
    --floor-xcb) floor_xcb="$2"; shift 2 ;;
    --floor-qt) floor_qt="$2"; shift 2 ;;
    -h|--help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    -*) echo "show_latency.sh: unknown option $1" >&2; exit 2 ;;
    *)
      tilora="${tilora:-$1/bin/tilora}" probe="${probe:-$1/bin/tilora_show_probe}"
      floor_xcb="${floor_xcb:-$1/bin/tilora_floor_xcb}" floor_qt="${floor_qt:-$1/bin/tilora_floor_qt}"
      shift ;;
  esac
done
for f in "$tilora" "$probe" "$floor_xcb" "$floor_qt"; do
  [ -n "$f" ] && [ -x "$f" ] || { echo "show_latency.sh: missing program '$f' (see --help)" >&2; exit 2; }
done

work=$(mktemp -d)
xvfb_pid="" pid=""
cleanup() {
  [ -z "$pid" ] || kill "$pid" 2>/dev/null || true
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The same build for every run, whatever happens to the build folder meanwhile.
mkdir -p "$work/bin" "$work/libexec/tilora"
cp "$tilora" "$work/bin/tilora"
cp "$(dirname "$tilora")/../libexec/tilora/tilora" "$work/libexec/tilora/tilora"  # the launcher the command starts
cp "$probe" "$work/bin/probe"
cp "$floor_xcb" "$work/bin/floor_xcb"
cp "$floor_qt" "$work/bin/floor_qt"
python3 "$here/../tests/fixtures/make_desktop_entries.py" "$work/share" "$count"
mkdir -p "$work/empty"
mkdir -m 700 "$work/runtime"

source "$here/showing/x_session.sh"
start_xvfb "$size"
# The locale is the programs' alone (through the probe): it need not be installed for them.
use_own_home
run_probe() { env LC_ALL=ja_JP.UTF-8 "$work/bin/probe" "$@"; }

results="$work/results"
log="$work/log"
: >"$results"
pause() { sleep "$(awk -v ms="$pause_ms" 'BEGIN { printf "%.3f", ms / 1000 }')"; }
# measure PATH RUN PROBE-ARGS...: one probe run, its line kept under the path's name.
measure() {
  local path="$1" run="$2" line
  shift 2
  line=$(run_probe "$@" 2>>"$log") || true
  echo "$path $run ${line:-failed}" >>"$results"
  last="$line"
}
hide() {
  run_probe hide escape >>"$log" 2>&1 || echo "hide $1: no unmap after Escape" >>"$results"
}
stop_tilora() {
  [ -n "$pid" ] || return 0
  kill "$pid" 2>/dev/null || true
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
  kill -0 "$pid" 2>/dev/null && kill -9 "$pid" 2>/dev/null || true
  pid=""
}

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
for run in $(seq "$runs"); do
  measure F "$run" --area full --child kill spawn "$work/bin/floor_xcb"
  pause
  measure Q "$run" --area full --child kill spawn "$work/bin/floor_qt"
  pause

  stop_tilora
  rm -rf "$home" "$work/runtime"/*
  mkdir -p "$home"
  measure cold "$run" --area grid --child leave spawn "$work/bin/tilora"
  pid=$(sed -n 's/.* pid=\([0-9]*\).*/\1/p' <<<"$last")
  pause
  hide cold
  pause

  measure hotkey "$run" --area grid key alt+space
  pause
  hide hotkey
  pause

  measure second "$run" --area grid --child wait spawn "$work/bin/tilora"
  pause
  hide second
  pause
  echo "run $run of $runs done" >&2
done

# The running instance: every page shown once, then hidden and idle.
rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status" 2>/dev/null || echo none; }
cpu_ticks() { awk '{ sub(/.*\) /, ""); print $12 + $13 }' "/proc/$pid/stat" 2>/dev/null; }
pages="none" rss_paged="none" rss_hidden="none" idle_ms="none"
if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
  run_probe --area grid key alt+space >>"$log" 2>&1 || true
  pause
  paged=$(run_probe --area grid --quiet-ms 500 --timeout-ms 300000 pages right 2>>"$log") || true
  pages=$(sed -n 's/^pages=//p' <<<"$paged")
  pages=${pages:-none}
  rss_paged=$(rss_kb)
  hide pages
  sleep 2  # the fade, and whatever the hide sets off
  rss_hidden=$(rss_kb)
  before=$(cpu_ticks)
  sleep "$idle"
  after=$(cpu_ticks)
  if [ -n "$before" ] && [ -n "$after" ]; then
    idle_ms=$(awk -v a="$before" -v b="$after" -v hz="$(getconf CLK_TCK)" 'BEGIN { printf "%.0f", (b - a) * 1000 / hz }')
  fi
fi
load_after=$(cut -d' ' -f1-3 /proc/loadavg)
[ -z "$raw" ] || cp "$results" "$raw"

status=0
if python3 "$here/showing/show_summary.py" "$results" --runs "$runs" --entries "$count" --tilora "$tilora" \
  --load-before "${load_before%% *}" --load-after "${load_after%% *}" --pages "$pages" --rss-paged "$rss_paged" \
  --rss-hidden "$rss_hidden" --idle-seconds "$idle" --idle-ms "$idle_ms" --hz "$(getconf CLK_TCK)"
then :; else
  status=$?
  echo "--- the end of the programs' log:" >&2
  tail -n 30 "$log" >&2
fi
exit "$status"
