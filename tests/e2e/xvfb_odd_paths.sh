#!/usr/bin/env bash
# Paths are bytes: a home folder, a data folder and a runtime folder whose
# paths hold a byte that is not UTF-8 (Latin-1 "é"). The data folder's entry is
# left out, the arrangement made by a drag is saved as readable JSON and kept
# at the next start (nothing moved aside), and a second start hands over to
# the running launcher through the socket in that runtime folder.
# usage: xvfb_odd_paths.sh PATH_TO_TILORA
set -euo pipefail
source "$(dirname "$0")/xvfb_common.sh"

work=$(mktemp -d)
odd=$'caf\xe9'
home="$work/home-$odd"
runtime="$work/run-$odd"
layout="$home/.local/share/Tilora/layout.json"
xvfb_pid="" pid=""
trap stop_program_and_xvfb EXIT

entry() {  # FILE NAME
  mkdir -p "$(dirname "$1")"
  printf '[Desktop Entry]\nType=Application\nName=%s\nExec=true\n' "$2" >"$1"
}
copy_program "$1"
mkdir -p "$home"
mkdir -m 700 "$runtime"
# Where the runtime folder's parent is not ours (/run/user), the folder that its
# path read as text names ("é" as U+FFFD) cannot be made; a file holds that
# name here, as the test may run as root.
: >"$work/run-caf"$'\xef\xbf\xbd'
for name in Alpha Beta Gamma; do entry "$work/share/applications/$name.desktop" "$name"; done
entry "$work/$odd/share/applications/Odd.desktop" Odd

# The arrangement as names ("[a, b]" for a folder); fails on a file that is not UTF-8 JSON.
arrangement() {
  python3 - "$layout" <<'PY'
import json, os, sys
for item in json.load(open(sys.argv[1], encoding="utf-8", errors="strict"))["items"]:
    if "app" in item:
        print(os.path.basename(item["app"]["_0"])[:-8])
    elif "folder" in item:
        print("[" + ", ".join(os.path.basename(a)[:-8] for a in item["folder"]["_0"]["apps"]) + "]")
    else:
        print("-")
PY
}

fixture_env=(-u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME="$home" XDG_RUNTIME_DIR="$runtime"
             XDG_DATA_DIRS="$work/share:$work/$odd/share" LC_ALL=ja_JP.UTF-8 QT_QPA_PLATFORM=xcb)
arranged_as() { [ "$(arrangement 2>/dev/null | paste -sd '|')" = "$1" ]; }
start() {
  env "${fixture_env[@]}" "$program" 2>>"$work/stderr" &
  pid=$!
  timeout 20 xdotool search --sync --onlyvisible --name '^Tilora$' >/dev/null || fail "the launcher did not show"
  sleep 0.6  # the appearing animation
}

start_xvfb 1440x900
start
# The first start writes its layout once its first frame is up (at most a second on).
wait_for 5 test -s "$layout" || fail "no layout was written"
names=$(arrangement) || fail "the saved layout is not readable JSON"
[ "$(echo "$names" | paste -sd '|')" = "Alpha|Beta|Gamma" ] || fail "unexpected first arrangement: $names"
grep -q "Tilora: パスが UTF-8 でないフォルダ" "$work/stderr" || fail "the left-out folder was not logged"
echo "PASS the folder whose path is not UTF-8 was left out, with a log line; the layout reads back"

# The first tile onto the second (cells of 172 x 140 points from (118, 120)): a folder of the two.
xdotool mousemove 204 179; sleep 0.1; xdotool mousedown 1; sleep 0.1
for i in 1 2 3 4 5 6 7 8; do xdotool mousemove $((204 + 172 * i / 8)) 179; sleep 0.04; done
sleep 0.3
xdotool mousemove 376 180; sleep 0.1; xdotool mouseup 1
wait_for 5 arranged_as "[Beta, Alpha]|Gamma" || fail "merge: expected [Beta, Alpha]|Gamma, got $(arrangement | paste -sd '|')"
arranged=$(arrangement | paste -sd '|')
echo "PASS arranged: $arranged"

# A second start while the launcher is hidden: it hands over and ends; the first shows.
xdotool key Escape
wait_for 5 hidden || fail "Escape did not hide the launcher"
status=0
timeout 10 env "${fixture_env[@]}" "$program" 2>>"$work/stderr" || status=$?
[ "$status" = 0 ] || fail "the second start did not hand over (status $status: a second resident?)"
wait_for 5 shown || fail "the running launcher did not show for the second start"
kill -0 "$pid" || fail "the first launcher is gone"
echo "PASS a second start handed over through the runtime folder's socket"

# The next start keeps the arrangement; nothing is moved aside.
kill "$pid"
wait "$pid" 2>/dev/null || true
pid=""
start
arranged_as "$arranged" || fail "the arrangement was lost: $(arrangement | paste -sd '|')"
aside=$(find "$home" -name '*.unreadable-*')
[ -z "$aside" ] || fail "a layout was moved aside: $aside"
grep -q "退避" "$work/stderr" && fail "the start moved a file aside"
echo "PASS the arrangement was kept at the next start; no file was moved aside"
