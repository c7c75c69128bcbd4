#!/usr/bin/env bash
# Arranging by hand in the real program on a private Xvfb screen: xdotool
# presses, moves and releases the real pointer (XTEST), Qt runs its real X11
# drag. Reorder two tiles, merge two applications into a folder, move one to
# the next page through the edge zone, take one out of a folder; then start
# the program again and find the arrangement kept. The drag engine's debug
# lines (TILORA_DEBUG) are checked for the first drag.
# usage: xvfb_drag.sh PATH_TO_TILORA
set -euo pipefail
source "$(dirname "$0")/xvfb_common.sh"

work=$(mktemp -d)
home="$work/home"
layout="$home/.local/share/Tilora/layout.json"
xvfb_pid="" pid=""

trap stop_program_and_xvfb EXIT

fail() {
  echo "FAIL: $*"
  xwd -root -silent 2>/dev/null | xwdtopnm 2>/dev/null | pnmtopng >"${TMPDIR:-/tmp}/tilora-drag-failure.png" 2>/dev/null &&
    echo "screen at the failure: ${TMPDIR:-/tmp}/tilora-drag-failure.png"
  echo "--- standard error of the program:"
  tail -n 30 "$work/stderr" 2>/dev/null || true
  exit 1
}

# Geometry on a 1440 x 900 screen: cells of 172 x 140 points, the grid at
# x = 118 (centred), y = 120 (110-point top strip, 10-point inset); an 89-point
# icon whose centre lies 86 points right of and 59 points below the cell's corner.
centre_of() {  # INDEX on the page in view -> "x y" of its icon's centre
  echo "$((118 + ($1 % 7) * 172 + 86)) $((120 + ($1 / 7) * 140 + 59))"
}
rim_of() {  # INDEX -> "x y" on the left rim of its cell, level with the icon
  echo "$((118 + ($1 % 7) * 172 + 6)) $((120 + ($1 / 7) * 140 + 59))"
}

# The names in the arrangement (bundle or folder: "[name: a, b]" / gap: "-").
arrangement() {
  python3 - "$layout" <<'PY'
import json, os, sys
for item in json.load(open(sys.argv[1], encoding="utf-8"))["items"]:
    if "app" in item:
        print(os.path.basename(item["app"]["_0"])[:-4])
    elif "folder" in item:
        f = item["folder"]["_0"]
        print("[" + ", ".join(os.path.basename(a)[:-4] for a in f["apps"]) + "]")
    else:
        print("-")
PY
}
name_at() { arrangement | sed -n "$(($1 + 1))p"; }

start() {
  env -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME="$home" XDG_RUNTIME_DIR="$work/runtime" \
    XDG_DATA_DIRS="$work/empty" LC_ALL=ja_JP.UTF-8 QT_QPA_PLATFORM=xcb TILORA_DEBUG=1 \
    "$program" 2>>"$work/stderr" &
  pid=$!
  timeout 20 xdotool search --sync --onlyvisible --name '^Tilora$' >/dev/null || fail "the launcher did not show"
  sleep 0.6  # the appearing animation
  # A first start writes its layout once its first frame is up (at most a second on).
  local i
  for i in $(seq 50); do [ -s "$layout" ] && break; sleep 0.1; done
}

layout_sum() { cksum <"$layout" 2>/dev/null || true; }
# Waits until a drop's save has changed the layout file (a loaded machine may
# take more than a moment to write and flush it), up to 5 s.
await_save() {  # THE_SUM_BEFORE
  local i
  for i in $(seq 50); do
    [ "$(layout_sum)" != "$1" ] && break
    sleep 0.1
  done
  sleep 0.2
}

# Presses at FROM, moves there in steps, rests HOLD seconds, releases.
drag() {  # FROM_X FROM_Y TO_X TO_Y HOLD
  local x0=$1 y0=$2 x1=$3 y1=$4 hold=$5 i before
  before=$(layout_sum)
  xdotool mousemove "$x0" "$y0"
  sleep 0.1
  xdotool mousedown 1
  sleep 0.1
  for i in 1 2 3 4 5 6 7 8; do
    xdotool mousemove $((x0 + (x1 - x0) * i / 8)) $((y0 + (y1 - y0) * i / 8))
    sleep 0.04
  done
  sleep "$hold"
  xdotool mousemove "$x1" $((y1 + 1))  # one last small move: the drop lands where the pointer rests
  sleep 0.1
  xdotool mouseup 1
  await_save "$before"
}

fixture_home "$1"

start_xvfb 1440x900

start
first=$(name_at 0) second=$(name_at 1) third=$(name_at 2)

# 1. Onto the rim of the third tile, resting past the reorder delay.
: >"$work/stderr"
read -r x0 y0 < <(centre_of 0)
read -r x1 y1 < <(rim_of 2)
drag "$x0" "$y0" "$x1" "$y1" 0.7
[ "$(arrangement | head -n 3 | paste -sd '|')" = "$second|$third|$first" ] ||
  fail "reorder: expected $second|$third|$first, got $(arrangement | head -n 3 | paste -sd '|')"
# The engine's own lines, as the unit tests see them.
key_first="app:$home/Applications/$first.app" key_third="app:$home/Applications/$third.app"
grep -qxF "beginDrag $key_first" "$work/stderr" || fail "no beginDrag line"
grep -qxF "hover $key_third edge dragging=$key_first" "$work/stderr" || fail "no hover line for the rim"
grep -qxF "drop on $key_first merge=nil" "$work/stderr" || fail "no drop line"
[ "$(tail -n 1 "$work/stderr")" = endDrag ] || fail "the drag did not end with endDrag"
echo "PASS reorder: $first moved after $third; the debug lines were written"

# 2. The fourth tile onto the centre of the fifth: a folder of the two.
a=$(name_at 3) b=$(name_at 4)
read -r x0 y0 < <(centre_of 3)
read -r x1 y1 < <(centre_of 4)
drag "$x0" "$y0" "$x1" "$y1" 0.3
[ "$(name_at 3)" = "[$b, $a]" ] || fail "merge: expected [$b, $a] at 3, got $(name_at 3)"
echo "PASS merge: [$b, $a]"

# 3. The first tile to the right edge zone: the page turns after 0.7 s; then
# onto cell 2 of the fresh page the drag adds.
moved=$(name_at 0)
count=$(arrangement | wc -l)
before=$(layout_sum)
read -r x0 y0 < <(centre_of 0)
xdotool mousemove "$x0" "$y0"; sleep 0.1; xdotool mousedown 1; sleep 0.1
for x in 260 500 800 1100 1300 1400 1420; do xdotool mousemove "$x" 450; sleep 0.04; done
sleep 1.0
read -r x1 y1 < <(centre_of 2)
for x in 1300 1000 700 $x1; do xdotool mousemove "$x" "$y1"; sleep 0.05; done
sleep 0.2
xdotool mouseup 1
await_save "$before"
[ "$(name_at 37)" = "$moved" ] || fail "edge zone: expected $moved at 37 (page 1, cell 2), got '$(name_at 37)'"
[ "$(name_at 0)" = "-" ] || fail "edge zone: the old place should be a blank, got $(name_at 0)"
echo "PASS edge zone: $moved at page 1, cell 2 (the arrangement grew from $count to $(arrangement | wc -l))"

# Back to the first page through its dot (two dots, centred under the grid).
xdotool mousemove 711 865 click 1
sleep 0.6

# 4. Open the folder, drag its first application onto the veil, drop it beside the grid.
read -r x0 y0 < <(centre_of 3)
xdotool mousemove "$x0" "$y0" click 1
sleep 0.6
drag 548 464 100 450 0.2
[ "$(name_at 3)" = "$a" ] || fail "out of the folder: expected $a where the folder was, got $(name_at 3)"
[ "$(name_at 4)" = "$b" ] || fail "out of the folder: expected $b after it, got $(name_at 4)"
grep -qxF "performDrop other" "$work/stderr" || fail "the drop beside the grid did not only end the drag"
echo "PASS out of the folder: $b follows $a, the folder is gone"

# 5. The arrangement survives a new start.
before=$(arrangement)
kill "$pid"; wait "$pid" 2>/dev/null || true; pid=""
start
[ "$(arrangement)" = "$before" ] || fail "the arrangement changed across a restart"
kill -0 "$pid" 2>/dev/null || fail "the program ended"
echo "PASS the arrangement was kept across a restart"
echo "e2e Xvfb drag: all cases passed"
