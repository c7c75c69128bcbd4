#!/usr/bin/env bash
# The launcher on a desktop's services, under Xvfb with a private session bus
# and a stand-in desktop (notifications, file manager, startup listener):
# an SVG-only icon is drawn, a started program runs in the home folder with a
# startup identity announced on the X root, a missing program, a missing
# terminal, an unreadable Exec and a missing working folder are told in
# notifications, an entry's action starts from its tile's menu, the reveal
# asks the file manager.
# usage: xvfb_desktop_services.sh PATH_TO_TILORA PATH_TO_FAKE_DESKTOP
set -euo pipefail
work=$(mktemp -d)
home="$work/home"
fake_program="$2"
source "$(dirname "$0")/xvfb_common.sh"
bus_pid="" fake_pid=""
cleanup() {
  [ -z "$fake_pid" ] || kill "$fake_pid" 2>/dev/null || true
  [ -z "$bus_pid" ] || kill "$bus_pid" 2>/dev/null || true
  stop_program_and_xvfb
}
trap cleanup EXIT
copy_program "$1"
mkdir -p "$home/.local/share/applications" "$home/.local/share/icons/hicolor/scalable/apps" "$work/empty" "$work/path"
mkdir -m 700 "$work/runtime"
# PATH for the launcher: a shell and grep, no terminal, no opener.
ln -s "$(command -v sh)" "$work/path/sh"
ln -s "$(command -v grep)" "$work/path/grep"

# The icon exists only as SVG: a green square.
cat >"$home/.local/share/icons/hicolor/scalable/apps/tilora-svg-only.svg" <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16"><rect width="16" height="16" fill="#14c814"/></svg>
SVG
printf '[Icon Theme]\nName=Hicolor\nDirectories=scalable/apps\n\n[scalable/apps]\nSize=48\nMinSize=1\nMaxSize=512\nType=Scalable\n' \
  >"$home/.local/share/icons/hicolor/index.theme"
# Records its folder, its startup identity and whether the root had heard of
# it, in probe.out (probe-NAME.out when started with the argument -NAME).
cat >"$work/probe" <<SH
#!/bin/sh
{ pwd; echo "id=\$DESKTOP_STARTUP_ID"
  grep -qF "new: ID=\"\$DESKTOP_STARTUP_ID\"" "$work/startup" && echo announced || echo unannounced; } >"$work/probe\$1.tmp"
while read -r line; do echo "\$line"; done <"$work/probe\$1.tmp" >"$work/probe\$1.out"
SH
chmod +x "$work/probe"
entry() {  # FILE NAME EXEC [MORE]
  printf '[Desktop Entry]\nType=Application\nName=%s\nExec=%s\n%s' "$2" "$3" "${4:-}" >"$home/.local/share/applications/$1"
}
entry aprobe.desktop Aprobe "$work/probe" 'StartupNotify=true
Icon=tilora-svg-only
'
entry bgone.desktop Bgone no-such-program-anywhere
entry cterm.desktop Cterm "$work/probe" 'Terminal=true
'
# Entries whose start cannot work for a reason of their own, and one with an action.
entry dquote.desktop Dquote "\"$work/probe\" \"--unterminated"
entry epath.desktop Epath "$work/probe" "Path=$work/gone
"
entry factions.desktop Factions "$work/probe" "StartupNotify=true
Actions=second;
[Desktop Action second]
Name=Second Window
Name[ja]=二つめのウィンドウ
Icon=tilora-svg-only
Exec=$work/probe -second
"

Xvfb_log="$work/xvfb.err"
start_xvfb 1440x900
dbus-daemon --session --fork --print-address=3 --print-pid=4 3>"$work/bus" 4>"$work/bus.pid"
bus_pid=$(cat "$work/bus.pid")
export DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus")
"$fake_program" "$work/notifications" "$work/filemanager" "$work/startup" >"$work/fake.out" 2>"$work/fake.err" &
fake_pid=$!
wait_for 10 grep -q ready "$work/fake.out" || { cat "$work/fake.err"; fail "the stand-in desktop did not start"; }

run_env=(env -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u QT_QPA_PLATFORMTHEME HOME="$home" XDG_RUNTIME_DIR="$work/runtime"
         XDG_DATA_DIRS="$work/empty" LC_ALL=ja_JP.UTF-8 PATH="$work/path")
cd "$work/empty"  # the launcher's own folder: not the one its programs get
"${run_env[@]}" QT_QPA_PLATFORM=xcb "$program" 2>"$work/stderr" &
pid=$!
visible() { xdotool search --onlyvisible --name '^Tilora$' >/dev/null 2>&1; }
hidden() { ! visible; }
wait_for 20 visible || fail "the launcher did not show"
sleep 0.5

dominant() {  # LEFT TOP WIDTH HEIGHT: the colour covering most of a PPM area, green or none
  pamcut -left "$1" -top "$2" -width "$3" -height "$4" | pnmtoplainpnm | awk '
    NR <= 3 { next } { for (i = 1; i <= NF; i++) v[n++] = $i }
    END { for (i = 0; i + 2 < n; i += 3) if (v[i + 1] > 130 && v[i] < 90 && v[i + 2] < 90) g++
          print (g > 400 ? "green" : "none") }'
}
check() { [ "$2" = "$3" ] || fail "$1: $3"; echo "PASS $1"; }
tile_colour() { xwd -root -silent | xwdtopnm 2>/dev/null | dominant 118 120 172 140; }
green_tile() { [ "$(tile_colour)" = green ]; }
wait_for 5 green_tile || true  # icons may come a frame after the first
check "the SVG-only icon is drawn in the window" green "$(tile_colour)"

launch() {  # NAME: typed, then Return; the launcher hides
  visible || { "${run_env[@]}" "$program" 2>>"$work/stderr"; wait_for 10 visible || fail "no second showing"; sleep 0.4; }
  xdotool type --delay 40 "$1"
  sleep 0.3
  xdotool key Return
  wait_for 10 hidden || fail "the launcher stayed after launching $1"
}

launch aprobe
wait_for 10 test -s "$work/probe.out" || fail "the program did not start"
check "a program without Path starts in the home folder" "$home" "$(sed -n 1p "$work/probe.out")"
id=$(sed -n 2p "$work/probe.out")
case "$id" in id=tilora-*_TIME*) echo "PASS it has a startup identity ($id)" ;; *) fail "no startup identity: $id" ;; esac
check "the X root heard new: for it before it ran" announced "$(sed -n 3p "$work/probe.out")"

launch bgone
wait_for 10 grep -q 'Bgone' "$work/notifications" || fail "no notification for a missing program"
grep 'Bgone' "$work/notifications" | grep -q 'no-such-program-anywhere' || fail "the cause is not named"
echo "PASS a missing program is told in a notification"
launch cterm
wait_for 10 grep -q 'Cterm' "$work/notifications" || fail "no notification without a terminal"
grep 'Cterm' "$work/notifications" | grep -q '端末' || fail "the cause is not named"
echo "PASS a missing terminal is told in a notification"

# A click on a tile whose start cannot work tells what is wrong with it.
# Cells are 172 x 140 points from (118, 120), in the order of the names.
click_tile() {  # CELL
  visible || { "${run_env[@]}" "$program" 2>>"$work/stderr"; wait_for 10 visible || fail "no showing"; sleep 0.5; }
  xdotool mousemove $((118 + 172 * $1 + 86)) 185 click 1
  wait_for 10 hidden || fail "the launcher stayed after a click on cell $1"
}
click_tile 3
wait_for 10 grep -q 'Dquote' "$work/notifications" || fail "no notification for an Exec that cannot be read"
grep 'Dquote' "$work/notifications" | grep -qF "Exec を読めません: $home/.local/share/applications/dquote.desktop" ||
  fail "the cause is not the Exec line: $(grep Dquote "$work/notifications")"
echo "PASS an unreadable Exec is told as such"
click_tile 4
wait_for 10 grep -q 'Epath' "$work/notifications" || fail "no notification for a missing working folder"
grep 'Epath' "$work/notifications" | grep -qF "作業フォルダがありません: $work/gone" ||
  fail "the cause is not the folder: $(grep Epath "$work/notifications")"
echo "PASS a missing working folder is told as such"
[ "$(grep -c '^Notify' "$work/notifications")" = 4 ] || fail "notices: $(cat "$work/notifications")"

# The action of an entry, from its tile's menu: after 開く, started as the entry is.
"${run_env[@]}" "$program" 2>>"$work/stderr"
wait_for 10 visible || fail "no showing for the action's menu"
sleep 0.5
xdotool mousemove 1064 185 click 3
sleep 0.5
# The action's icon (the green SVG) beside its name, the second item, under the pointer.
greens=$(xwd -root -silent | xwdtopnm 2>/dev/null | pamcut -left 1064 -top 200 -width 40 -height 40 | pnmtoplainpnm | awk '
  NR <= 3 { next } { for (i = 1; i <= NF; i++) v[n++] = $i }
  END { for (i = 0; i + 2 < n; i += 3) if (v[i + 1] > 130 && v[i] < 90 && v[i + 2] < 90) g++; print g + 0 }')
[ "$greens" -ge 150 ] || fail "the action's icon is not drawn in the menu ($greens green pixels)"
echo "PASS the action's icon is drawn in the menu"
xdotool key Down Down Return
wait_for 10 test -s "$work/probe-second.out" || fail "the action did not start"
wait_for 10 hidden || fail "the launcher stayed after the action"
check "the action starts in the home folder" "$home" "$(sed -n 1p "$work/probe-second.out")"
case "$(sed -n 2p "$work/probe-second.out")" in id=tilora-*_TIME*) echo "PASS the action has a startup identity" ;;
  *) fail "the action has no startup identity: $(cat "$work/probe-second.out")" ;; esac
check "the X root heard new: for the action before it ran" announced "$(sed -n 3p "$work/probe-second.out")"

# The first tile's menu: its fourth entry shows it in the file manager.
"${run_env[@]}" "$program" 2>>"$work/stderr"
wait_for 10 visible || fail "no showing for the menu"
sleep 0.5
xdotool mousemove 204 185 click 3
sleep 0.5
xdotool key Down Down Down Down Return
wait_for 10 test -s "$work/filemanager" || fail "the file manager was not asked"
check "ShowItems names the entry's URI" "ShowItems file://$home/.local/share/applications/aprobe.desktop|" \
  "$(head -n 1 "$work/filemanager")"

kill "$pid"; wait "$pid" 2>/dev/null || true; pid=""
"${run_env[@]}" "$program" --render-png "$work/picture.png" --screen-size 1440x900 2>>"$work/stderr" ||
  fail "no headless picture"
check "the headless picture draws the SVG-only icon" green "$(pngtopnm "$work/picture.png" | dominant 118 120 172 140)"
