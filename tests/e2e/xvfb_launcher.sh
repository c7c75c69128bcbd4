#!/usr/bin/env bash
# The real program on a private Xvfb screen with a fixture home folder, driven
# with xdotool and XTEST: launching by click and by search, dismissal, the
# single instance, many show/hide cycles with the memory they keep, a start in
# the background, and a showing right after a hide.
# usage: xvfb_launcher.sh PATH_TO_TILORA
set -euo pipefail
source "$(dirname "$0")/xvfb_common.sh"

fixtures=$(cd "$(dirname "$0")/../fixtures" && pwd)
work=$(mktemp -d)
home="$work/home"
runtime="$work/runtime"
log="$work/tilora.err"      # standard error of every instance of the program
xvfb_pid="" app_pid="" win="" elapsed=0

# Grid geometry on a 1440 x 900 screen: 7 columns of floor(1440*0.84/7) = 172
# points centred across the width, cells floor((900-200)/5) = 140 points high,
# under the 110-point top strip and the grid's 10-point top inset.
screen_w=1440 screen_h=900
cell_w=172 cell_h=140 grid_x=$(((screen_w - 7 * cell_w) / 2)) grid_y=120
# A pixel inside the first tile's icon, which sits at the top of its cell.
probe_x=$((grid_x + cell_w / 2)) probe_y=$((grid_y + 55))

# ---------------------------------------------------------------- plumbing

# The processes of the program that belong to this test (by their runtime folder).
our_instances() {
  local p
  for p in /proc/[0-9]*; do
    [ "$(cat "$p/comm" 2>/dev/null)" = tilora ] || continue
    tr '\0' '\n' <"$p/environ" 2>/dev/null | grep -qxF "XDG_RUNTIME_DIR=$runtime" && echo "${p#/proc/}"
  done
  return 0
}

ended() {  # PID: gone, or a zombie waiting to be reaped
  local state
  state=$(cut -d ' ' -f 3 "/proc/$1/stat" 2>/dev/null) || return 0
  [ "$state" = Z ]
}

stop_pid() {  # PID: TERM, then KILL if it does not end within 3 s
  local pid=$1 i
  kill "$pid" 2>/dev/null || return 0
  for i in $(seq 150); do ended "$pid" && break; sleep 0.02; done
  ended "$pid" || kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true  # reaps it when it is a child of this script
}

cleanup() {
  local pid
  for pid in $app_pid $(our_instances); do stop_pid "$pid"; done
  [ -z "$xvfb_pid" ] || stop_pid "$xvfb_pid"
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP

# A copy: every start in the run is the same build, whatever rebuilds the original meanwhile.
copy_program "$1"

current=""
begin() { current="$1"; }
pass() { echo "PASS $current${1:+: $1}"; }
fail() {
  echo "FAIL $current: $*"
  local shot="${TMPDIR:-/tmp}/tilora-e2e-failure.png"
  if [ -n "${DISPLAY:-}" ] && xwd -root -silent 2>/dev/null | xwdtopnm 2>/dev/null | pnmtopng >"$shot" 2>/dev/null; then
    echo "screen at the failure: $shot"
  fi
  echo "--- standard error of the program:"
  tail -n 40 "$log" 2>/dev/null || true
  if [ -n "$xvfb_pid" ] && ended "$xvfb_pid"; then echo "--- the Xvfb server has ended"; fi
  echo "--- standard error of Xvfb:"
  tail -n 20 "$work/xvfb.err" 2>/dev/null || true
  echo "---"
  exit 1
}


# The launcher's window is viewable (its id goes to $win, which keeps the last one seen).
mapped() {
  local id
  id=$(xdotool search --onlyvisible --name '^Tilora$' 2>/dev/null | head -n 1)
  [ -n "$id" ] && win=$id
}
unmapped() { ! mapped; }
# Waits until the launcher is shown: viewable, with the keyboard focus and the
# tiles drawn (see drive); fails with MESSAGE otherwise.
must_show() {  # MESSAGE
  wait_for 10 mapped || fail "$1: no viewable window"
  drive shown 10 2>"$work/why" || fail "$1: $(<"$work/why")"
}

alive() { ! ended "$app_pid"; }
require_alive() { alive || fail "the program is no longer running"; }

# Another start of the program; sets $elapsed (ms) and returns its exit status.
second_start() {
  local t0 rc=0
  t0=$(now_ms)
  timeout 10 "${second_start_env[@]}" "$program" "$@" >/dev/null 2>>"$log" || rc=$?
  elapsed=$(($(now_ms) - t0))
  return "$rc"
}
second_start_env=(env)
show_by_second_start() {
  local rc=0
  second_start || rc=$?
  [ "$rc" -eq 0 ] || fail "a second start exited with $rc (after $elapsed ms)"
  must_show "the launcher did not come back"
}

# After a hide, Qt on X11 reports the application inactive a moment after the
# window lost the focus. Cases that show the launcher again let that pass first,
# so that a show undone by the report fails the last case, which is about it.
settle() { sleep 1; }

markers() { ls -1 "$home/launched" 2>/dev/null | sort || true; }
rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$app_pid/status"; }

# The application at position INDEX of the arrangement in the layout file.
app_at() {
  "$python" - "$home/.local/share/Tilora/layout.json" "$1" <<'PY'
import json, os, sys
items = json.load(open(sys.argv[1], encoding="utf-8"))["items"]
print(os.path.basename(items[int(sys.argv[2])]["app"]["_0"]))
PY
}

# Fast show/hide cycles without a process per step: show requests go straight
# to the running instance's socket (what a second start sends), keys and focus
# changes go in through XTEST and Xlib, and the window's state and one pixel of
# the first tile's icon are read with Xlib. "Shown" is: viewable, holding the
# keyboard focus, and the tiles drawn: they fade in only once the launcher has
# fully appeared, and only then do keys and clicks have their full effect. Modes:
#   shown SECONDS       wait until shown
#   cycles N            N times: show, wait until shown, hide, wait until
#                       unmapped; every tenth hide takes the keyboard focus away
#                       (as another application coming to the front does), the
#                       others press Escape
#   reshow DELAY_MS...  for each delay: Escape, wait until unmapped, wait DELAY_MS,
#                       show; the launcher must appear, stay 0.5 s, and close on
#                       the next Escape
drive() {
  timeout 200 "$python" - "$win" "$runtime/tilora-$(id -u)" "$probe_x" "$probe_y" "$@" <<'PY'
import ctypes as C, socket, sys, time

win, sock_path, probe_x, probe_y = int(sys.argv[1]), sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
mode, args = sys.argv[5], [int(a) for a in sys.argv[6:]]
x11, xtst = C.CDLL("libX11.so.6"), C.CDLL("libXtst.so.6")
x11.XOpenDisplay.restype = C.c_void_p
x11.XOpenDisplay.argtypes = [C.c_char_p]
dpy = x11.XOpenDisplay(None)
if not dpy:
    sys.exit("cannot open the display")

class Attributes(C.Structure):
    _fields_ = [(n, C.c_int) for n in ("x", "y", "width", "height", "border_width", "depth")] + [
        ("visual", C.c_void_p), ("root", C.c_ulong), ("klass", C.c_int), ("bit_gravity", C.c_int),
        ("win_gravity", C.c_int), ("backing_store", C.c_int), ("backing_planes", C.c_ulong),
        ("backing_pixel", C.c_ulong), ("save_under", C.c_int), ("colormap", C.c_ulong),
        ("map_installed", C.c_int), ("map_state", C.c_int), ("all_event_masks", C.c_long),
        ("your_event_mask", C.c_long), ("do_not_propagate_mask", C.c_long),
        ("override_redirect", C.c_int), ("screen", C.c_void_p)]

class Image(C.Structure):  # the leading fields of XImage
    _fields_ = [(n, C.c_int) for n in ("width", "height", "xoffset", "format")] + [("data", C.c_void_p)] + [
        (n, C.c_int) for n in ("byte_order", "bitmap_unit", "bitmap_bit_order", "bitmap_pad", "depth",
                               "bytes_per_line", "bits_per_pixel")]

x11.XDefaultRootWindow.restype = C.c_ulong
x11.XDefaultRootWindow.argtypes = [C.c_void_p]
x11.XGetImage.restype = C.POINTER(Image)
x11.XGetImage.argtypes = [C.c_void_p, C.c_ulong, C.c_int, C.c_int, C.c_uint, C.c_uint, C.c_ulong, C.c_int]
root = x11.XDefaultRootWindow(dpy)
x11.XGetWindowAttributes.argtypes = [C.c_void_p, C.c_ulong, C.POINTER(Attributes)]
x11.XGetInputFocus.argtypes = [C.c_void_p, C.POINTER(C.c_ulong), C.POINTER(C.c_int)]
x11.XKeysymToKeycode.argtypes = [C.c_void_p, C.c_ulong]
x11.XSync.argtypes = [C.c_void_p, C.c_int]
x11.XSetInputFocus.argtypes = [C.c_void_p, C.c_ulong, C.c_int, C.c_ulong]
xtst.XTestFakeKeyEvent.argtypes = [C.c_void_p, C.c_uint, C.c_int, C.c_ulong]
escape = x11.XKeysymToKeycode(dpy, 0xFF1B)

def mapped():
    a = Attributes()
    return bool(x11.XGetWindowAttributes(dpy, win, C.byref(a))) and a.map_state == 2  # IsViewable

def focus():
    window, revert = C.c_ulong(), C.c_int()
    x11.XGetInputFocus(dpy, C.byref(window), C.byref(revert))
    return window.value

def drawn():
    image = x11.XGetImage(dpy, root, probe_x, probe_y, 1, 1, 0xFFFFFFFF, 2)  # ZPixmap
    if not image or image.contents.bits_per_pixel != 32:
        sys.exit("cannot read the screen's pixels")
    return max(C.string_at(image.contents.data, 3)) > 60  # the icon, not the dark backdrop

def shown():
    return mapped() and focus() == win and drawn()

def state():
    return (f"(window {win} {'viewable' if mapped() else 'not viewable'}, keyboard focus on {focus()}, "
            f"tiles {'drawn' if drawn() else 'not drawn'})")

def wait(condition, seconds):
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > deadline:
            return False
        time.sleep(0.005)
    return True

def show():
    answer = b""
    try:
        with socket.socket(socket.AF_UNIX) as s:
            s.settimeout(5)
            s.connect(sock_path)
            s.sendall(b"show\n")
            while len(answer) < 3 and (chunk := s.recv(3 - len(answer))):
                answer += chunk
    except OSError as error:
        sys.exit(f"cannot ask the running instance to show itself: {error}")
    if answer != b"ok\n":
        sys.exit(f"the running instance answered {answer!r} to a show request")

def take_focus_away():  # as when another application is brought to the front
    x11.XSetInputFocus(dpy, root, 0, 0)  # RevertToNone, CurrentTime
    x11.XSync(dpy, 0)

def press_escape():
    xtst.XTestFakeKeyEvent(dpy, escape, 1, 0)
    xtst.XTestFakeKeyEvent(dpy, escape, 0, 0)
    x11.XSync(dpy, 0)

if mode == "shown":
    if not wait(shown, args[0]):
        sys.exit(f"not shown after {args[0]} s {state()}")
elif mode == "cycles":
    started = time.monotonic()
    for i in range(1, args[0] + 1):
        show()
        if not wait(shown, 10):
            sys.exit(f"cycle {i}: the launcher did not come back {state()}")
        how = "Escape" if i % 10 else "losing the keyboard focus"
        press_escape() if i % 10 else take_focus_away()
        if not wait(lambda: not mapped(), 5):
            sys.exit(f"cycle {i}: {how} did not close the window {state()}")
    print(f"{args[0]} cycles in {(time.monotonic() - started) * 1000:.0f} ms")
elif mode == "reshow":
    after = ""  # what the window went through before the current Escape
    for i, delay in enumerate(args, 1):
        if not wait(shown, 10):
            sys.exit(f"try {i}: the launcher is not shown {state()}")
        press_escape()
        if not wait(lambda: not mapped(), 5):
            sys.exit(f"try {i}: Escape did not close the window {state()}{after}")
        time.sleep(delay / 1000)
        show()
        if not wait(shown, 5):
            sys.exit(f"try {i}: shown again {delay} ms after a hide, the launcher did not appear {state()}")
        shown_at = time.monotonic()
        if wait(lambda: not mapped(), 0.5):
            sys.exit(f"try {i}: shown again {delay} ms after a hide, the window left again by itself "
                     f"{(time.monotonic() - shown_at) * 1000:.0f} ms later, with no input")
        after = f"; it had been shown again {delay} ms after the previous hide"
    press_escape()
    if not wait(lambda: not mapped(), 5):
        sys.exit(f"last try: Escape did not close the window {state()}{after}")
    print(f"{len(args)} showings {min(args)}-{max(args)} ms after a hide stayed on screen and closed on Escape")
PY
}

# ---------------------------------------------------------------- setup

mkdir -p "$home"
mkdir -m 700 "$runtime"
python=$(python3 -c 'import sys; print(sys.executable)')  # the interpreter itself, without wrappers
"$python" "$fixtures/make_home.py" "$home" >/dev/null

# A screen only this test's clients can open: the server takes every cookie of
# its file, the clients look one up by display number, known once it runs.
export XAUTHORITY="$work/xauthority"
cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
(umask 077 && : >"$XAUTHORITY")
xauth -q -f "$XAUTHORITY" add :0 . "$cookie"
Xvfb -displayfd 3 -noreset -auth "$XAUTHORITY" -screen 0 "${screen_w}x${screen_h}x24" -nolisten tcp \
  3>"$work/display" 2>"$work/xvfb.err" &
xvfb_pid=$!
wait_for 15 test -s "$work/display" || { cat "$work/xvfb.err"; echo "FAIL setup: Xvfb did not start"; exit 1; }
xauth -q -f "$XAUTHORITY" add ":$(head -n 1 "$work/display")" . "$cookie"

# Only the fixture's applications: no desktop entries from the system's data folders.
export DISPLAY=":$(head -n 1 "$work/display")" HOME="$home" XDG_RUNTIME_DIR="$runtime" QT_QPA_PLATFORM=xcb \
  XDG_DATA_DIRS="$work/no-shared-data"
unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME DBUS_SESSION_BUS_ADDRESS TILORA_DEBUG
echo "Xvfb on $DISPLAY, home $home"
xdotool mousemove $((screen_w / 2)) $((screen_h / 2))
started=$(now_ms)

# ---------------------------------------------------------------- cases

begin "1 start, click on a tile"
"$program" 2>>"$log" &
app_pid=$!
mapped_or_ended() { mapped || ! alive; }
wait_for 20 mapped_or_ended || fail "no viewable window titled Tilora"
require_alive
eval "$(xdotool getwindowgeometry --shell "$win")"
[ "$X,$Y,$WIDTH,$HEIGHT" = "0,0,$screen_w,$screen_h" ] ||
  fail "the window covers $WIDTH x $HEIGHT at $X,$Y, not the $screen_w x $screen_h screen"
# No compositing manager runs here: the window is opaque, so the X server need
# not blend it (a translucent one has a depth of 32).
depth=$(xwininfo -id "$win" | sed -n 's/^ *Depth: *//p')
[ "$depth" = 24 ] || fail "the window's depth is '$depth', not 24 (opaque) without a compositing manager"
must_show "the first showing"
# Position 10 (second row, fourth column): a row or column off by one starts another application.
index=10
# A start writes its layout file a quarter of a second after its first frame.
wait_for 5 test -s "$home/.local/share/Tilora/layout.json" || fail "no layout file 5 s after the first showing"
target=$(app_at "$index")
x=$((grid_x + (index % 7) * cell_w + cell_w / 2))
y=$((grid_y + (index / 7) * cell_h + cell_h / 2))
xdotool mousemove --sync "$x" "$y" click 1
wait_for 10 test -e "$home/launched/$target" || fail "clicked $target at $x,$y; launched: $(markers | tr '\n' ' ')"
wait_for 5 unmapped || fail "the window is still on screen after the launch"
sleep 0.3  # a second, wrong launch would show up here
[ "$(markers)" = "$target" ] || fail "expected only $target to start, got: $(markers | tr '\n' ' ')"
# The note from the tilora command to the launcher it started is not passed on.
! grep -q '^TILORA_FRONT_ASKED=' "$home/launched/$target" || fail "$target was started with TILORA_FRONT_ASKED set"
require_alive
pass "$target started, window unmapped"

begin "2 second start shows the running instance"
settle
rc=0
# It only talks to the running one's socket: it needs no display of its own.
second_start_env=(env -u DISPLAY -u WAYLAND_DISPLAY)
second_start || rc=$?
second_start_env=(env)
[ "$rc" -eq 0 ] || fail "the second start exited with $rc"
((elapsed < 3000)) || fail "the second start took $elapsed ms"
must_show "the running instance did not show itself"
[ "$(our_instances)" = "$app_pid" ] || fail "expected only process $app_pid, found: $(our_instances | tr '\n' ' ')"
pass "exit 0 after $elapsed ms, window mapped, one process"

begin "3 search and Return"
rm -rf "$home/launched"
xdotool type --delay 30 Xcode
xdotool key Return
wait_for 10 test -e "$home/launched/Xcode.app" || fail "Xcode did not start; launched: $(markers | tr '\n' ' ')"
wait_for 5 unmapped || fail "the window is still on screen after the launch"
sleep 0.3
[ "$(markers)" = "Xcode.app" ] || fail "expected only Xcode.app to start, got: $(markers | tr '\n' ' ')"
pass "Xcode started, window unmapped"

begin "4 dismissal"
settle
show_by_second_start
xdotool type --delay 30 Saf
xdotool key Escape
sleep 0.5  # longer than the 0.18 s a hide takes
mapped || fail "Escape with a search closed the window instead of clearing the search"
xdotool key Escape
wait_for 5 unmapped || fail "Escape with an empty search did not close the window"
settle
show_by_second_start
xdotool mousemove --sync 40 $((screen_h / 2)) click 1  # the left margin, beside the grid
wait_for 5 unmapped || fail "a click on empty space did not close the window"
[ -z "$(markers | grep -v '^Xcode.app$')" ] || fail "dismissal started an application: $(markers | tr '\n' ' ')"
pass "Escape clears the search, then closes; a click on empty space closes"

begin "5 100 show/hide cycles"
settle
out=$(drive cycles 5 2>&1) || fail "warm-up: $out"  # what a first showing allocates once
rss_before=$(rss_kb)
settle
out=$(drive cycles 100 2>&1) || fail "$out"
require_alive
rss_after=$(rss_kb)
growth=$((rss_after - rss_before))
echo "     $out; VmRSS before $rss_before kB, after $rss_after kB, growth $growth kB"
settle
show_by_second_start
sleep 1
mapped || fail "the window left the screen by itself after the cycles"
[ "$(our_instances)" = "$app_pid" ] || fail "expected only process $app_pid, found: $(our_instances | tr '\n' ' ')"
((growth < 40000)) || fail "resident memory grew by $growth kB over 100 cycles"
pass "alive, window shown, one process, memory growth $growth kB"

begin "6 start in the background"
stop_pid "$app_pid"
[ -z "$(our_instances)" ] || fail "the first instance did not end"
wait_for 5 unmapped || fail "the ended instance's window is still on screen"
touch "$work/before-background"
"$program" --background 2>>"$log" &
app_pid=$!
# Ready once it has replaced the socket the ended instance left behind.
wait_for 20 test "$runtime/tilora-$(id -u)" -nt "$work/before-background" ||
  { require_alive; fail "the background instance did not open its socket"; }
sleep 1  # a window that were to map would do so by now
mapped && fail "a start with --background mapped a window"
require_alive
rc=0
second_start || rc=$?
[ "$rc" -eq 0 ] || fail "the second start exited with $rc"
must_show "the second start did not show the background instance"
[ "$(our_instances)" = "$app_pid" ] || fail "expected only process $app_pid, found: $(our_instances | tr '\n' ' ')"
pass "no window until the second start, then shown; one process"

begin "7 shown again soon after a hide"
# Qt reports the application inactive about 0.1 s after a hide took the focus
# away, and the program checks that state again 0.15 s after the report: a
# showing requested around either moment must neither be undone nor stop
# answering keys.
out=$(drive reshow 65 80 95 180 195 210 225 240 255 270 290 2>&1) || fail "$out"
require_alive
pass "$out"

echo "e2e Xvfb launcher: all cases passed in $((($(now_ms) - started) / 1000)) s"
