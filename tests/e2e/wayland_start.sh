#!/usr/bin/env bash
# The launcher under Qt's Wayland platform plugin, with no X server about.
# weston (headless, no seat, its panel at the top): a cold start maps and draws
# its window over the whole output, the panel's strip too, and keeps running,
# SIGTERM ends it; a start in the background keeps running through three second
# starts that hand over to it. sway (headless, a bar, a terminal, a virtual
# keyboard from wtype): the launcher is full screen over the output; Escape
# hides it and a second start shows it again, three times; a drag makes a
# folder; typing and Return start an application; the terminal taking the
# keyboard hides it; tiled beside the
# terminal instead, its grid is laid out for the half it gets; Ctrl+Q quits
# with status 0. With XWayland there and no platform chosen it stays on
# Wayland (sway is not GNOME). XWayland (sway's, Qt's X11 plugin): the launcher is full
# screen over the output, says once that Alt+Space reaches it only from X11
# windows (no portal), and Escape hides it (skipped where the build has no
# X11 backends: TILORA_E2E_WITH_X11=0).
# Under sway a virtual pointer (the pointer tool) drags one tile onto another,
# which makes a folder; "safari" and Return start Safari; the terminal taking
# the keyboard hides the launcher.
# usage: wayland_start.sh PATH_TO_TILORA PATH_TO_POINTER_TOOL
set -euo pipefail
source "$(dirname "$0")/xvfb_common.sh"
source "$(dirname "$0")/../tools/headless_sway.sh"
pointer=$2
work=$(mktemp -d)
pid="" weston_pid="" sway_pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  [ -n "$weston_pid" ] && kill "$weston_pid" 2>/dev/null || true
  [ -n "${terminal_pid:-}" ] && kill "$terminal_pid" 2>/dev/null || true
  [ -n "${keyboard_pid:-}" ] && kill "$keyboard_pid" 2>/dev/null || true
  [ -n "$sway_pid" ] && kill "$sway_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
started=$(now_ms)
# A missing tool fails the test, as a compositor that cannot start does.
for tool in weston weston-debug weston-screenshooter weston-terminal sway swaymsg grim wtype pngtopnm ppmhist python3; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (Debian: weston sway grim wtype netpbm)"; exit 1; }
done

home="$work/home"
fixture_home "$1"
unset DISPLAY WAYLAND_DISPLAY WAYLAND_SOCKET SWAYSOCK
# The program's runtime folder: its single-instance socket, and weston's socket.
export XDG_RUNTIME_DIR="$work/runtime"
instance_socket="$XDG_RUNTIME_DIR/tilora-$(id -u)"
background_colour="32 64 96"  # weston's desktop, 0x204060

# A compositor that does not come up fails the test: its log says why.
compositor_failed() {  # name, log
  echo "FAIL: $1 did not start"
  tail -n 30 "$2" 2>/dev/null || true
  exit 1
}

start_tilora() {  # arguments: the program in the background, as $pid
  env -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u DBUS_SESSION_BUS_ADDRESS -u XDG_ACTIVATION_TOKEN -u DESKTOP_STARTUP_ID \
    -u QT_WAYLAND_CLIENT_BUFFER_INTEGRATION \
    HOME="$home" XDG_DATA_DIRS="$work/empty" LC_ALL=C.UTF-8 QT_QPA_PLATFORM=wayland \
    "$program" "$@" 2>>"$work/stderr" &
  pid=$!
}
# A second start hands the showing over to the running instance and exits.
second_start() {  # what
  local status=0
  echo "--- $1" >>"$work/stderr"
  timeout 20 env -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u DBUS_SESSION_BUS_ADDRESS -u XDG_ACTIVATION_TOKEN \
    -u DESKTOP_STARTUP_ID HOME="$home" XDG_DATA_DIRS="$work/empty" LC_ALL=C.UTF-8 QT_QPA_PLATFORM=wayland \
    "$program" 2>>"$work/stderr" || status=$?
  [ "$status" = 0 ] || fail "$1 ended with $(status_text "$status"), not 0"
}

status_text() {  # exit status as the shell reports it
  if (($1 > 128)); then echo "status $1 (SIG$(kill -l $(($1 - 128))))"; else echo "status $1"; fi
}
ended() { ! kill -0 "$pid" 2>/dev/null; }
# Fails when the program has ended, with how it ended (139: SIGSEGV).
require_alive() {  # when
  ended || return 0
  local status=0
  wait "$pid" || status=$?
  pid=""
  fail "$1: the program ended with $(status_text "$status")"
}
survives() {  # seconds, when
  local deadline=$(($(now_ms) + $1 * 1000))
  while (($(now_ms) < deadline)); do
    require_alive "$2"
    sleep 0.1
  done
  require_alive "$2"
}
# Something accepts connections at the single-instance socket: the instance
# handles a second start's request once its start-up is through.
listening() {
  python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).connect(sys.argv[1])' "$instance_socket" 2>/dev/null
}
listening_or_ended() { ended || listening; }
# A start in the background, up to the point where it listens.
start_in_background() {
  start_tilora --background
  wait_for 30 listening_or_ended || fail "a start in the background did not listen for second starts within 30 s"
  require_alive "a start in the background"
}

# --- weston: the reference compositor, headless, drawn in memory by pixman.
# --debug opens its debug protocol: the scene graph (which windows are mapped)
# and the screenshooter. Its panel along the top, a plain desktop, no lock.
cat >"$work/weston.ini" <<INI
[core]
idle-time=0
[shell]
background-image=
background-color=0xff204060
panel-position=top
locking=false
INI
weston --config="$work/weston.ini" --backend=headless-backend.so --use-pixman --width=1280 --height=800 \
  --socket=tilora-e2e-wayland --debug --log="$work/weston.log" >/dev/null 2>&1 &
weston_pid=$!
export WAYLAND_DISPLAY=tilora-e2e-wayland
weston_ready() { kill -0 "$weston_pid" 2>/dev/null && weston-debug --list >/dev/null 2>&1; }
wait_for 20 weston_ready || compositor_failed weston "$work/weston.log"

# The program's top-level window 'Tilora' is mapped (it has drawn a first buffer).
weston_shows() {
  local graph
  graph=$(weston-debug scene-graph 2>/dev/null) || return 1
  grep -qE "PID $pid, surface ID [0-9]+, top-level window 'Tilora'" <<<"$graph"
}
weston_shows_or_ended() { ended || weston_shows; }
# The screen shows the launcher: many colours (tiles, labels), and little of
# the plain desktop. An undrawn or blank window leaves one flat colour.
weston_drawn() {
  rm -rf "$work/shot" && mkdir "$work/shot"
  (cd "$work/shot" && timeout 10 weston-screenshooter) >/dev/null 2>&1 || { echo "weston-screenshooter failed"; return 1; }
  local file=("$work"/shot/*.png)
  pngtopnm "${file[0]}" 2>/dev/null | ppmhist -noheader >"$work/colours" || { echo "no screenshot to read"; return 1; }
  awk -v bg="$background_colour" '
    { n++; total += $5; if ($1 " " $2 " " $3 == bg) desktop = $5 }
    END { printf "%d colours, %d%% plain desktop\n", n, 100 * desktop / total; exit !(n >= 50 && desktop * 2 < total) }
  ' "$work/colours"
}

echo "--- a cold start under weston" >>"$work/stderr"
start_tilora
wait_for 30 weston_shows_or_ended || fail "a cold start: no window within 30 s"
require_alive "a cold start"
survives 2 "2 s after the window appeared"
look=$(weston_drawn) || fail "a cold start: the launcher is not on the screen ($look)"
# Full screen over the output, the panel's strip included.
placed=$(weston-debug scene-graph 2>/dev/null | grep -A1 -E "PID $pid, surface ID [0-9]+, top-level window 'Tilora'" |
  sed -n 's/.*position: //p' | head -n 1)
[ "$placed" = "(0, 0) -> (1280, 800)" ] || fail "a cold start under weston: the launcher lies at ${placed:-nowhere}, not over the whole output"
echo "PASS a cold start under weston maps and draws its window over the whole output, above the panel, and keeps running ($look)"

# The program leaves SIGTERM to its default: the kernel ends it (143). A
# handler may end it with 0 instead; a crash on the way out or no end fails.
kill -TERM "$pid"
wait_for 10 ended || fail "SIGTERM did not end the program within 10 s"
status=0
wait "$pid" || status=$?
pid=""
case "$status" in
0 | 143) echo "PASS SIGTERM ends the program ($(status_text "$status"))" ;;
*) fail "after SIGTERM the program ended with $(status_text "$status")" ;;
esac

echo "--- a start in the background under weston" >>"$work/stderr"
start_in_background
weston_shows && fail "a start in the background showed the window"
# weston without a seat has no focus to lose: the window stays shown after the
# first showing, and the next two find it shown.
for n in 1 2 3; do
  second_start "second start $n"
  wait_for 20 weston_shows_or_ended || fail "second start $n: no window within 20 s"
  survives 1 "after second start $n"
done
echo "PASS a start in the background under weston keeps running through three second starts, each exiting 0"
kill "$pid"
wait "$pid" 2>/dev/null || true
pid=""
kill "$weston_pid"
wait "$weston_pid" 2>/dev/null || true
weston_pid=""

# --- sway: headless, with a seat whose keyboard wtype makes.
sway_dir="$work/sway"
mkdir -m 700 "$sway_dir"
printf 'xwayland disable\noutput HEADLESS-1 resolution 1280x720\nbar {\n  position top\n}\n' >"$sway_dir/config"
start_headless_sway "$sway_dir" "$work/sway.log"
wait_for 20 sway_ready || compositor_failed sway "$work/sway.log"
export WAYLAND_DISPLAY SWAYSOCK
# Another application's window, which the launcher must cover.
weston-terminal >/dev/null 2>&1 &
terminal_pid=$!
# A keyboard that stays on the seat, as a desktop's does: each wtype adds its
# own and takes it away as it ends, and Qt 6.4's Wayland client can abort
# (wl_proxy_unref's assertion) when the seat's last keyboard comes and goes
# in quick turns. With this one the seat always has a keyboard.
keep_keyboard() { wtype -s 1800000 2>/dev/null & keyboard_pid=$!; }
keep_keyboard

sway_node() {  # field [xwayland]: of the program's window in sway's tree (rect, fullscreen, output) as JSON
  swaymsg -s "$SWAYSOCK" -r -t get_tree 2>/dev/null | python3 -c '
import json, sys
def nodes(n):
    yield n
    for child in n.get("nodes", []) + n.get("floating_nodes", []):
        yield from nodes(child)
tree = json.load(sys.stdin)
if sys.argv[3] == "xwayland":
    mine = [n for n in nodes(tree) if n.get("shell") == "xwayland" and n.get("visible")]
else:
    mine = [n for n in nodes(tree) if n.get("pid") == int(sys.argv[1]) and n.get("app_id") == "tilora"]
output = [n for n in nodes(tree) if n.get("type") == "output" and n.get("name") != "__i3"]
value = {"rect": mine[0]["rect"] if mine else None, "fullscreen": mine[0].get("fullscreen_mode") if mine else None,
         "output": output[0]["rect"] if output else None}
print(json.dumps(value[sys.argv[2]], sort_keys=True))' "$pid" "$1" "${2:-wayland}"
}
# The grid inside the program's window, as grim sees it: the coloured tiles lie
# as far from its left edge as from its right one. A grid laid out for another
# width than the window's leans to one side or runs off it.
grid_centred() {
  local rect
  rect=$(sway_node rect)
  grim -g "$(python3 -c 'import json,sys; r=json.loads(sys.argv[1]); print("%d,%d %dx%d" % (r["x"], r["y"], r["width"], r["height"]))' "$rect")" \
    "$work/tiled.png" 2>>"$work/grim.err" || { echo "grim failed"; return 1; }
  pngtopnm "$work/tiled.png" | python3 -c '
import sys
data = sys.stdin.buffer.read()
fields, at = [], 0
while len(fields) < 4:
    while data[at:at + 1].isspace(): at += 1
    start = at
    while not data[at:at + 1].isspace(): at += 1
    fields.append(data[start:at])
width, height = int(fields[1]), int(fields[2])
pixels = data[at + 1:]
# Columns holding a saturated pixel: the tiles (labels and the top strip are grey or white).
columns = [x for x in range(width) if any(
    max(pixels[3 * (y * width + x):3 * (y * width + x) + 3]) - min(pixels[3 * (y * width + x):3 * (y * width + x) + 3]) > 80
    for y in range(height // 8, height, 3))]
if not columns:
    print("no tiles in a %dx%d window" % (width, height)); sys.exit(1)
left, right = columns[0], width - 1 - columns[-1]
print("%dx%d window, tiles %d px from the left edge and %d px from the right one" % (width, height, left, right))
sys.exit(0 if right > 8 and abs(left - right) <= width // 20 else 1)'
}
sway_window() {  # prints shown or hidden: the program's window in sway's tree
  local tree
  tree=$(swaymsg -s "$SWAYSOCK" -r -t get_tree 2>/dev/null) || { echo unknown; return; }
  python3 -c '
import json, sys
def nodes(n):
    yield n
    for child in n.get("nodes", []) + n.get("floating_nodes", []):
        yield from nodes(child)
pid = int(sys.argv[1])
mine = [n for n in nodes(json.loads(sys.argv[2])) if n.get("pid") == pid and n.get("app_id") == "tilora"]
print("shown" if any(n.get("visible") for n in mine) else "hidden")' "$pid" "$tree"
}
sway_shows_or_ended() { ended || [ "$(sway_window)" = shown ]; }
sway_hides_or_ended() { ended || [ "$(sway_window)" = hidden ]; }
# Each wtype makes the seat's only keyboard and ends with it; the program binds
# it only once sway announces it, so keys sent at once can be lost: wtype waits
# 300 ms first, and the press is repeated until it shows.
press_until() {  # condition, wtype arguments
  local condition=$1 _
  shift
  for _ in $(seq 8); do
    wtype -s 300 "$@" 2>>"$work/wtype.err" || true
    wait_for 2 "$condition" && return 0
  done
  return 1
}

echo "--- a start in the background under sway" >>"$work/stderr"
start_in_background
[ "$(sway_window)" = hidden ] || fail "a start in the background under sway showed the window"
for n in 1 2 3; do
  second_start "second start $n under sway"
  wait_for 20 sway_shows_or_ended || fail "second start $n under sway: no window within 20 s"
  survives 1 "after second start $n under sway"
  [ "$(sway_node fullscreen)" = 1 ] && [ "$(sway_node rect)" = "$(sway_node output)" ] ||
    fail "second start $n under sway: the launcher is not full screen over the output (rect $(sway_node rect), output $(sway_node output))"
  [ "$n" = 3 ] && break
  press_until sway_hides_or_ended -k Escape || fail "Escape did not hide the launcher after second start $n"
  require_alive "after Escape $n under sway"
done
echo "PASS under sway the launcher covers the output; Escape hides it and a second start shows it again, three times"

# A real drag: Safari's tile (first of the grid at 1280 x 720, its icon at
# 181,162) onto カレンダー's (the third, at 487,162) makes a folder of the two.
layout="$home/.local/share/Tilora/layout.json"
"$pointer" 1280x720 move 181 162 wait 200 press wait 100 glide 480 165 600 glide 487 162 100 wait 700 release wait 300 \
  2>>"$work/pointer.err" || fail "the pointer tool failed: $(cat "$work/pointer.err")"
require_alive "after a drag under sway"
folder_made() {
  python3 -c '
import json, sys
items = json.load(open(sys.argv[1]))["items"]
folders = [i["folder"]["_0"] for i in items if "folder" in i]
sys.exit(not any(sorted(p.rsplit("/", 1)[-1] for p in f["apps"]) == ["Safari.app", "カレンダー.app"] for f in folders))' "$layout" 2>/dev/null
}
wait_for 10 folder_made || fail "dragging Safari onto カレンダー under sway made no folder of the two"
echo "PASS under sway a real drag of one tile onto another makes a folder"

# Typing and Return start the application found; the launcher hides.
wtype -s 1000 safari -s 300 -k Return 2>>"$work/wtype.err" || true
wait_for 10 test -e "$home/launched/Safari.app" || fail "typing safari and Return did not start Safari"
wait_for 10 sway_hides_or_ended || fail "the launcher stayed after starting Safari"
require_alive "after a launch under sway"
echo "PASS under sway typing safari and Return start Safari and hide the launcher"
# What Safari was started with: sway's activation token for the key, under
# both names; not the launcher's own choice of buffers.
marker="$home/launched/Safari.app"
token=$(sed -n 's/^XDG_ACTIVATION_TOKEN=//p' "$marker")
[ -n "$token" ] || fail "Safari was started without an activation token"
grep -qxF "DESKTOP_STARTUP_ID=$token" "$marker" || fail "Safari's DESKTOP_STARTUP_ID is not its activation token ($token)"
grep -q '^QT_WAYLAND_CLIENT_BUFFER_INTEGRATION=' "$marker" && fail "the launcher's buffer choice reached Safari"
echo "PASS under sway the started application carries an activation token as XDG_ACTIVATION_TOKEN and DESKTOP_STARTUP_ID"
# Painted in shared memory: no EGL driver or software GL renderer in the process.
grep -qE 'libEGL_mesa|libLLVM|swrast' "/proc/$pid/maps" && fail "the launcher loaded an EGL driver under Wayland: $(grep -oE '[^/ ]*(libEGL_mesa|libLLVM|swrast)[^/ ]*' "/proc/$pid/maps" | sort -u | tr '\n' ' ')"
echo "PASS under sway the launcher loads no EGL driver"

# Another window taking the keyboard hides the launcher.
second_start "second start after the launch"
wait_for 20 sway_shows_or_ended || fail "a second start after the launch: no window within 20 s (sway: $(sway_window), rect $(sway_node rect))"
swaymsg -s "$SWAYSOCK" "[pid=$terminal_pid] focus" >/dev/null || fail "swaymsg could not focus the terminal"
wait_for 10 sway_hides_or_ended || fail "the terminal took the keyboard and the launcher stayed"
require_alive "after the focus went to the terminal"
echo "PASS under sway another window taking the keyboard hides the launcher"
second_start "second start after the focus loss"
wait_for 20 sway_shows_or_ended || fail "a second start after the focus loss: no window within 20 s"

# Tiled beside the terminal, as a compositor may choose: the grid follows.
swaymsg -s "$SWAYSOCK" "[pid=$pid] fullscreen disable" >/dev/null || fail "swaymsg could not tile the launcher"
tiled_narrower() { python3 -c 'import json,sys; sys.exit(not json.loads(sys.argv[1])["width"] < json.loads(sys.argv[2])["width"])' "$(sway_node rect)" "$(sway_node output)"; }
wait_for 10 tiled_narrower || fail "sway did not tile the launcher beside the terminal"
sleep 1
look=""
for _ in 1 2 3; do look=$(grid_centred) && break; sleep 1; done
grid_centred >/dev/null || fail "tiled under sway, the grid is not laid out for the window ($look)"
echo "PASS tiled under sway, the grid is laid out for the window it gets ($look)"

press_until ended -M ctrl -k q -m ctrl || fail "Ctrl+Q did not end the program"
status=0
wait "$pid" || status=$?
pid=""
[ "$status" = 0 ] || fail "after Ctrl+Q the program ended with $(status_text "$status"), not 0"
echo "PASS Ctrl+Q quits the launcher with status 0"
kill "$terminal_pid" "$keyboard_pid" 2>/dev/null || true
kill "$sway_pid"
wait "$sway_pid" 2>/dev/null || true
sway_pid=""

# A build without the X11 backends (TILORA_WITH_X11 off) runs on XWayland
# through no backend of its own: nothing there to test.
if [ "${TILORA_E2E_WITH_X11:-1}" = 0 ]; then
  echo "SKIP under XWayland: this build has no X11 backends"
else
  # --- XWayland: sway's X server, through Qt's X11 plugin. It lets in only its
  # own user's clients: as root the program runs as nobody too, in a home of its own.
  xsockets() { ls /tmp/.X11-unix 2>/dev/null | sort; }
  xbefore=$(xsockets)
  printf 'output HEADLESS-1 resolution 1280x720\n' >"$sway_dir/config"
  start_headless_sway "$sway_dir" "$work/sway-x.log"
  new_xsocket() { comm -13 <(echo "$xbefore") <(xsockets) | grep -m1 '^X[0-9]'; }
  xsway_ready() { sway_ready && [ -n "$(new_xsocket)" ]; }
  wait_for 20 xsway_ready || compositor_failed "sway with XWayland" "$work/sway-x.log"
  export WAYLAND_DISPLAY SWAYSOCK
  x_display=":$(new_xsocket | tr -dc 0-9)"
  xhome="$work/xhome"
  python3 "$(dirname "$0")/../fixtures/make_home.py" "$xhome" >/dev/null
  mkdir -m 700 "$work/xruntime"
  [ "$(id -u)" = 0 ] && chown -R 65534:65534 "$xhome" "$work/xruntime"
  # With both servers there and no platform chosen, a compositor other than
  # GNOME's keeps the launcher on Wayland.
  echo "--- no platform chosen, with XWayland ($x_display)" >>"$work/stderr"
  env -u DBUS_SESSION_BUS_ADDRESS -u XDG_ACTIVATION_TOKEN -u DESKTOP_STARTUP_ID -u QT_QPA_PLATFORM HOME="$xhome" \
    XDG_RUNTIME_DIR="$work/xruntime" XDG_DATA_DIRS="$work/empty" LC_ALL=C.UTF-8 DISPLAY="$x_display" \
    "${as_compositor_user[@]}" "$program" 2>>"$work/stderr" &
  pid=$!
  wait_for 30 sway_shows_or_ended || fail "with XWayland there and no platform chosen: no Wayland window within 30 s (XWayland window: $(sway_node rect xwayland))"
  require_alive "a start with XWayland there and no platform chosen"
  echo "PASS with XWayland there and no platform chosen, the launcher stays on Wayland under sway"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  echo "--- under XWayland ($x_display)" >>"$work/stderr"
  env -u DBUS_SESSION_BUS_ADDRESS -u XDG_ACTIVATION_TOKEN -u DESKTOP_STARTUP_ID HOME="$xhome" XDG_RUNTIME_DIR="$work/xruntime" \
    XDG_DATA_DIRS="$work/empty" LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb DISPLAY="$x_display" \
    "${as_compositor_user[@]}" "$program" 2>>"$work/stderr" &
  pid=$!
  xwayland_node() { sway_node "$1" xwayland; }  # the program's X11 window
  xwayland_shows_or_ended() { ended || [ "$(xwayland_node rect)" != null ]; }
  xwayland_hides_or_ended() { ended || [ "$(xwayland_node rect)" = null ]; }
  wait_for 30 xwayland_shows_or_ended || fail "under XWayland: no window within 30 s"
  require_alive "a start under XWayland"
  [ "$(xwayland_node fullscreen)" = 1 ] && [ "$(xwayland_node rect)" = "$(xwayland_node output)" ] ||
    fail "under XWayland the launcher is not full screen over the output (rect $(xwayland_node rect), output $(xwayland_node output))"
  echo "PASS under XWayland the launcher covers the output"
  hot_key_note="Tilora: XWayland: Alt+Space は X11 のウィンドウが前面にある間だけ働きます"
  wait_for 10 grep -qF "$hot_key_note" "$work/stderr" || fail "under XWayland without a portal, nothing says where Alt+Space works"
  press_until xwayland_hides_or_ended -k Escape || fail "under XWayland Escape did not hide the launcher"
  require_alive "after Escape under XWayland"
  [ "$(grep -cF "$hot_key_note" "$work/stderr")" = 1 ] || fail "the XWayland note on Alt+Space was written more than once"
  echo "PASS under XWayland the hot key's reach is told once, and Escape hides the launcher"
fi

echo "e2e Wayland start: all cases passed in $((($(now_ms) - started) / 1000)) s"
