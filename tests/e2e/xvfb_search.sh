#!/usr/bin/env bash
# Search in the real program under Xvfb, typed as a person without an input
# method would: "keisanki" and Return start the entry named 計算機 (not 計算尺,
# whose reading begins the same), "ta-minaru" the one named ターミナル, and
# "browser" the entry whose generic name is "Web Browser".
# usage: xvfb_search.sh PATH_TO_TILORA
set -euo pipefail
source "$(dirname "$0")/xvfb_common.sh"

work=$(mktemp -d)
home="$work/home"
xvfb_pid="" pid=""

trap stop_program_and_xvfb EXIT

started() { ls "$home/started" 2>/dev/null | tr '\n' ' '; }

run() {  # ARGS...: the program in the fixture's environment
  env -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME="$home" XDG_RUNTIME_DIR="$work/runtime" \
    XDG_DATA_DIRS="$work/empty" LC_ALL=ja_JP.UTF-8 QT_QPA_PLATFORM=xcb "$program" "$@"
}

copy_program "$1"
apps="$home/.local/share/applications"
mkdir -p "$apps" "$home/bin" "$work/empty"
mkdir -m 700 "$work/runtime"
cat >"$home/bin/mark" <<'SH'
#!/bin/sh
# Leaves a marker named by its argument.
mkdir -p "$HOME/started" && touch "$HOME/started/$1"
SH
chmod +x "$home/bin/mark"
entry() {  # ID MARKER KEY=VALUE...
  local id=$1 marker=$2
  shift 2
  { echo '[Desktop Entry]'; echo 'Type=Application'; echo "Exec=$home/bin/mark $marker"; printf '%s\n' "$@"; } \
    >"$apps/$id.desktop"
}
entry calc calc 'Name=Calculator' 'Name[ja]=計算機'
entry rule rule 'Name=Slide Rule' 'Name[ja]=計算尺'
entry term term 'Name=Terminal' 'Name[ja]=ターミナル'
entry web web 'Name=Netsurf' 'GenericName=Web Browser' 'Keywords=internet;'
entry notes notes 'Name=Notes' 'Name[ja]=メモ'

start_xvfb 1440x900
run 2>"$work/stderr" &
pid=$!
wait_for 20 shown || fail "the launcher did not show"

# Types QUERY and Return into the shown launcher; MARKER alone must start.
launch_by_search() {  # QUERY MARKER
  rm -rf "$home/started"
  sleep 0.5  # the appearing animation and the search field's second focusing
  xdotool type --delay 30 "$1"
  xdotool key Return
  wait_for 10 test -e "$home/started/$2" || fail "\"$1\" and Return did not start $2; started: $(started)"
  wait_for 5 hidden || fail "the window stayed after the launch"
  sleep 0.3  # a second, wrong start would show up here
  [ "$(started)" = "$2 " ] || fail "\"$1\" started: $(started)"
  echo "PASS \"$1\" and Return started $2"
}
show_again() {
  run >/dev/null 2>>"$work/stderr" || fail "the second start failed"
  wait_for 10 shown || fail "the second start did not show the launcher"
}

# A tile's menu closed with Escape gives the keyboard back to the search field.
sleep 0.5
menus_before=$(xdotool search --onlyvisible --class tilora | wc -l)
xdotool mousemove 204 178 click 3  # the first tile of the grid at 1440x900
wait_for 5 test "$(xdotool search --onlyvisible --class tilora | wc -l)" -gt "$menus_before" ||
  fail "the tile's menu did not open"
xdotool key Escape
wait_for 5 test "$(xdotool search --onlyvisible --class tilora | wc -l)" -eq "$menus_before" ||
  fail "Escape did not close the tile's menu"
launch_by_search keisanki calc
show_again
launch_by_search ta-minaru term
show_again
launch_by_search browser web
