#!/usr/bin/env bash
# Second start to first frame under Wayland: how long a person waits for the
# launcher when `tilora` is run again, under headless sway (pixman, one
# 1920x1080 output, a black background) with 500 generated desktop entries
# with icons, against a floor run in the same loop: W, a bare Wayland client
# that maps a full-screen xdg_toplevel and commits one frame. The launcher is
# started once, in the background; then runs interleaved, one at a time, N
# times: W; Tilora second start, hidden again with Escape (wtype). Both are
# timed by the same probe from the spawn to the first output frame showing
# the picture. Prints medians and p90s, the ratio with its target, and every
# run whose floor was off by more than 3x its median; then shows the launcher
# once more, turns to every page and prints its resident memory. Builds nothing.
#
# usage: bench/wl_show_latency.sh [-n N] [--entries N] [--pause-ms MS] [--raw FILE] BUILD_DIR
# --raw keeps the probe lines in FILE, the programs' log in FILE.log and the
#        output showing page 1 in FILE.page1.ppm.
#        bench/wl_show_latency.sh [OPTIONS] --tilora PATH --probe PATH --floor PATH
# BUILD_DIR holds bin/tilora, bin/tilora_wl_show_probe and bin/tilora_floor_wayland.
# Exit status 1 when a figure is missing from any run.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../tests/tools/headless_sway.sh"

runs=20 pause_ms=1000 raw="" count=500 size=1920x1080
tilora="" probe="" floor=""
while (($#)); do
  case "$1" in
    -n) runs="$2"; shift 2 ;;
    --entries) count="$2"; shift 2 ;;
    --pause-ms) pause_ms="$2"; shift 2 ;;
    --raw) raw="$2"; shift 2 ;;
    --tilora) tilora="$2"; shift 2 ;;
    --probe) probe="$2"; shift 2 ;;
    --floor) floor="$2"; shift 2 ;;
    -h|--help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    -*) echo "wl_show_latency.sh: unknown option $1" >&2; exit 2 ;;
    *)
      tilora="${tilora:-$1/bin/tilora}" probe="${probe:-$1/bin/tilora_wl_show_probe}"
      floor="${floor:-$1/bin/tilora_floor_wayland}"
      shift ;;
  esac
done
for f in "$tilora" "$probe" "$floor"; do
  [ -n "$f" ] && [ -x "$f" ] || { echo "wl_show_latency.sh: missing program '$f' (see --help)" >&2; exit 2; }
done
for tool in sway swaymsg swaybg wtype grim python3; do
  command -v "$tool" >/dev/null || { echo "wl_show_latency.sh: $tool is not installed (Debian: sway swaybg wtype grim)" >&2; exit 2; }
done

work=$(mktemp -d)
sway_pid="" pid=""
cleanup() {
  [ -z "$pid" ] || kill "$pid" 2>/dev/null || true
  [ -z "$sway_pid" ] || kill "$sway_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The same build for every run, whatever happens to the build folder meanwhile.
mkdir -p "$work/bin" "$work/libexec/tilora"
cp "$tilora" "$work/bin/tilora"
cp "$(dirname "$tilora")/../libexec/tilora/tilora" "$work/libexec/tilora/tilora"  # the launcher the command starts
cp "$probe" "$work/bin/probe"
cp "$floor" "$work/bin/floor"
python3 "$here/../tests/fixtures/make_desktop_entries.py" "$work/share" "$count"
mkdir -p "$work/empty"
mkdir -m 700 "$work/runtime"

# A black background, as under Xvfb: the launcher's backdrop over it stays black.
sway_dir="$work/sway"
mkdir -m 700 "$sway_dir"
printf 'xwayland disable\noutput HEADLESS-1 resolution %s\noutput * bg #000000 solid_color\n' "$size" >"$sway_dir/config"
start_headless_sway "$sway_dir" "$work/sway.log" -i PATH="$PATH"
for _ in $(seq 200); do sway_ready && break; sleep 0.1; done
sway_ready || { echo "sway did not start:"; tail -n 30 "$work/sway.log"; exit 1; }
export WAYLAND_DISPLAY SWAYSOCK

# Tilora sees only the generated entries and a home of its own.
home="$work/home"
mkdir -p "$home"
export HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config" \
  XDG_DATA_DIRS="$work/share" XDG_CONFIG_DIRS="$work/empty" XDG_RUNTIME_DIR="$work/runtime" \
  QT_QPA_PLATFORM=wayland LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_SOCKET DBUS_SESSION_BUS_ADDRESS DESKTOP_STARTUP_ID XDG_ACTIVATION_TOKEN SESSION_MANAGER

results="$work/results"
log="$work/log"
: >"$results"
pause() { sleep "$(awk -v ms="$pause_ms" 'BEGIN { printf "%.3f", ms / 1000 }')"; }
# measure PATH RUN PROBE-ARGS...: one probe run, its line kept under the path's name.
measure() {
  local path="$1" run="$2" line
  shift 2
  line=$("$work/bin/probe" "$@" 2>>"$log") || true
  echo "$path $run ${line:-failed}" >>"$results"
}
# shown or hidden: the launcher's window in sway's tree.
launcher_window() {
  swaymsg -s "$SWAYSOCK" -r -t get_tree 2>/dev/null | python3 -c '
import json, sys
def nodes(n):
    yield n
    for child in n.get("nodes", []) + n.get("floating_nodes", []):
        yield from nodes(child)
try:
    tree = json.load(sys.stdin)
except ValueError:
    print("unknown"); sys.exit()
mine = [n for n in nodes(tree) if n.get("app_id") == "tilora"]
print("shown" if any(n.get("visible") for n in mine) else "hidden")'
}
# Each wtype brings the seat's only keyboard and takes it away as it ends; the
# launcher binds it once sway announces it, so a key sent at once can be lost:
# wtype waits 300 ms first, and the press is repeated until the window goes.
hide() {
  local _ __
  for _ in $(seq 8); do
    wtype -s 300 -k Escape 2>>"$log" || true
    for __ in $(seq 20); do
      [ "$(launcher_window)" = hidden ] && return 0
      sleep 0.1
    done
  done
  echo "hide $1: the launcher stayed after Escape" >>"$results"
}
listening() {
  python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).connect(sys.argv[1])' "$work/runtime/tilora-$(id -u)" 2>/dev/null
}

# The running instance, started hidden as at login; each second start hands over to it.
"$work/bin/tilora" --background 2>>"$log" &
pid=$!
for _ in $(seq 600); do listening && break; kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
listening || { echo "the launcher did not start:"; tail -n 30 "$log"; exit 1; }

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
for run in $(seq "$runs"); do
  measure W "$run" --area full --child kill spawn "$work/bin/floor"
  pause
  measure second "$run" --area grid --child wait spawn "$work/bin/tilora"
  pause
  hide "$run"
  pause
  echo "run $run of $runs done" >&2
done
# The running instance: shown once more, every page turned to with Right (a
# page more than there are: the last Right must change nothing on the output),
# then its resident memory.
rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status" 2>/dev/null || echo none; }
pages=$(( (count + 34) / 35 )) rss_paged="none" last_page="not reached"
if kill -0 "$pid" 2>/dev/null; then
  "$work/bin/tilora" 2>>"$log" || true
  for _ in $(seq 50); do [ "$(launcher_window)" = shown ] && break; sleep 0.1; done
  sleep 1
  grim -t ppm "$work/first.ppm" 2>>"$log" || true
  keys=(-s 300)
  for _ in $(seq $((pages - 1))); do keys+=(-k Right -s 400); done
  wtype "${keys[@]}" 2>>"$log" || true
  sleep 1
  grim -t ppm "$work/last.ppm" 2>>"$log" || true
  wtype -s 300 -k Right 2>>"$log" || true
  sleep 1
  grim -t ppm "$work/after.ppm" 2>>"$log" || true
  # Turned away from the first page, and at the end: one more Right changes nothing.
  [ -s "$work/last.ppm" ] && ! cmp -s "$work/first.ppm" "$work/last.ppm" && cmp -s "$work/last.ppm" "$work/after.ppm" &&
    last_page="reached"
  rss_paged=$(rss_kb)
fi
load_after=$(cut -d' ' -f1-3 /proc/loadavg)
[ -z "$raw" ] || { cp "$results" "$raw"; cp "$log" "$raw.log"; }  # the log has the traces of SHOW_PROBE_TRACE=1
[ -z "$raw" ] || [ ! -s "$work/first.ppm" ] || cp "$work/first.ppm" "$raw.page1.ppm"  # the output showing page 1

status=0
python3 -B - "$results" "$runs" "$count" "$tilora" "$load_before" "$load_after" "$here/showing" \
  "$pages" "$rss_paged" "$last_page" <<'PY' || status=$?
import statistics, sys
path, runs, entries, tilora, before, after = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4], sys.argv[5], sys.argv[6]
pages, rss_paged, last_page = sys.argv[8], sys.argv[9], sys.argv[10]
sys.path.insert(0, sys.argv[7])
from show_summary import floor_outliers, p90, read_results, values
with open(path) as f:
    rows, other = read_results(f)
print(f"Second start to first frame under Wayland: {runs} runs, headless sway 1920x1080, {entries} desktop entries ({tilora})")
print(f"1-minute load average {before} before, {after} after")
print("ms from the spawn to the first output frame showing the picture; median and p90")
missing, medians = [], {}
for key, name in (("W", "W: Wayland client floor"), ("second", "Tilora second start")):
    cells = []
    for figure in ("first_ms", "settled_ms"):
        v = values(rows, key, figure)
        if len(v) < runs:
            missing.append(f"{name}: {figure} in {runs - len(v)} of {runs} runs")
        medians[(key, figure)] = statistics.median(v) if v else None
        cells.append(f"{statistics.median(v):7.1f} {p90(v):7.1f}" if v else "   none    none")
    print(f"  {name:24} first frame {cells[0]}   settled {cells[1]}")
x, y = medians[("second", "first_ms")], medians[("W", "first_ms")]
if x is not None and y:
    ratio = x / y
    print(f"second start / W: {ratio:.2f}x the floor (target <= 4x: {'met' if ratio <= 4 else 'not met'})")
else:
    print("second start / W: none")
_, off = floor_outliers(rows, "W")
if off:
    print("floor off by more than 3x its median in " + ", ".join(f"run {r} ({v:.1f} ms)" for r, v in off))
# A grid area that differs almost whole from the reference means the backdrop
# was read as picture; a floor whose picture stayed on the output spoils the next run.
for run, fields in sorted(rows.get("second", {}).items()):
    if float(fields.get("settled_share", 0)) > 0.9:
        other.append(f"second {run}: {fields['settled_share']} of the grid area differs: the backdrop was counted")
for run, fields in sorted(rows.get("W", {}).items()):
    if fields.get("restored") != "yes":
        other.append(f"W {run}: the output did not show what it showed before the floor")
rss = f"{int(rss_paged) / 1024:.1f} MB" if rss_paged.isdigit() else "none"
print(f"running instance, every page shown ({pages} pages, the last {last_page}): VmRSS {rss}")
if not rss_paged.isdigit():
    missing.append("the running instance's resident memory")
for line in other:
    print("problem: " + line)
for line in missing:
    print("missing: " + line)
sys.exit(1 if missing or other else 0)
PY
if [ "$status" != 0 ]; then
  echo "--- the end of the programs' log:" >&2
  tail -n 30 "$log" >&2
fi
exit "$status"
