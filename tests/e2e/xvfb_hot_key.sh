#!/usr/bin/env bash
# The global hot key under Xvfb without a window manager: Alt+Space shows the
# launcher started in the background and hides it again, each time; when
# another X client already holds Alt+Space, Tilora logs one line and keeps
# running.
# usage: xvfb_hot_key.sh PATH_TO_TILORA
set -euo pipefail
source "$(dirname "$0")/xvfb_common.sh"
program="$1"
work=$(mktemp -d)
xvfb_pid="" pid="" holder_pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  [ -n "$holder_pid" ] && kill "$holder_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; cat "$work/stderr" 2>/dev/null || true; exit 1; }

home="$work/home"
mkdir -p "$home/.local/share/applications" "$work/empty"
mkdir -m 700 "$work/runtime"

start_xvfb 1280x800

start_tilora() {
  env -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS HOME="$home" \
    XDG_RUNTIME_DIR="$work/runtime" XDG_DATA_DIRS="$work/empty" LC_ALL=ja_JP.UTF-8 QT_QPA_PLATFORM=xcb \
    "$program" "$@" 2>"$work/stderr" &
  pid=$!
}
visible() { xdotool search --onlyvisible --name '^Tilora$' >/dev/null 2>&1; }
wait_visible() {  # $1: yes or no
  for _ in $(seq 60); do
    if visible; then [ "$1" = yes ] && return 0; else [ "$1" = no ] && return 0; fi
    sleep 0.05
  done
  return 1
}
line='Tilora: ショートカットを登録できませんでした ('

start_tilora --background
sleep 0.5
visible && fail "a start in the background showed the launcher"
# The grab is made once start-up is through: a press before it reaches nobody.
shown=no
for _ in $(seq 20); do
  xdotool key alt+space
  if wait_visible yes; then shown=yes; break; fi
done
[ "$shown" = yes ] || fail "Alt+Space did not show the hidden launcher"
echo "PASS Alt+Space showed the launcher started in the background"

sleep 0.3  # the appearing animation
xdotool key alt+space
wait_visible no || fail "Alt+Space did not hide the shown launcher"
echo "PASS Alt+Space hid the shown launcher"

# Again: the release of the first press must not swallow the next one.
xdotool key alt+space
wait_visible yes || fail "a second Alt+Space did not show the launcher again"
sleep 0.3
xdotool key alt+space
wait_visible no || fail "a second Alt+Space did not hide the launcher again"
echo "PASS Alt+Space toggled the launcher a second time"

# With Caps Lock or Num Lock on the combination is Tilora's too: another
# client's grab of each is refused with BadAccess (10).
python3 - <<'PY' || fail "Tilora does not hold Alt+Space with the lock keys on"
import ctypes as C, sys
x11 = C.CDLL("libX11.so.6")
x11.XOpenDisplay.restype = C.c_void_p
x11.XOpenDisplay.argtypes = [C.c_char_p]
x11.XDefaultRootWindow.restype = C.c_ulong
x11.XDefaultRootWindow.argtypes = [C.c_void_p]
x11.XStringToKeysym.restype = C.c_ulong
x11.XStringToKeysym.argtypes = [C.c_char_p]
x11.XKeysymToKeycode.restype = C.c_ubyte
x11.XKeysymToKeycode.argtypes = [C.c_void_p, C.c_ulong]
x11.XGrabKey.argtypes = [C.c_void_p, C.c_int, C.c_uint, C.c_ulong, C.c_int, C.c_int, C.c_int]
x11.XUngrabKey.argtypes = [C.c_void_p, C.c_int, C.c_uint, C.c_ulong]
x11.XSync.argtypes = [C.c_void_p, C.c_int]
class ErrorEvent(C.Structure):
    _fields_ = [("type", C.c_int), ("display", C.c_void_p), ("resourceid", C.c_ulong), ("serial", C.c_ulong),
                ("error_code", C.c_ubyte), ("request_code", C.c_ubyte), ("minor_code", C.c_ubyte)]
errors = []
Handler = C.CFUNCTYPE(C.c_int, C.c_void_p, C.POINTER(ErrorEvent))
handler = Handler(lambda d, e: errors.append(e.contents.error_code) or 0)
x11.XSetErrorHandler(handler)
dpy = x11.XOpenDisplay(None)
root = x11.XDefaultRootWindow(dpy)
space = x11.XKeysymToKeycode(dpy, x11.XStringToKeysym(b"space"))
mod1, lock, mod2 = 1 << 3, 1 << 1, 1 << 4  # Alt, Caps Lock, Num Lock (Mod2 on Xvfb)
for mask in (mod1, mod1 | lock, mod1 | mod2, mod1 | lock | mod2):
    errors.clear()
    x11.XGrabKey(dpy, space, mask, root, 0, 1, 1)
    x11.XSync(dpy, 0)
    if errors != [10]:
        x11.XUngrabKey(dpy, space, mask, root)
        sys.exit("mask %#x: errors %s" % (mask, errors))
PY
echo "PASS Tilora holds Alt+Space also with Caps Lock and Num Lock on"
grep -qF "$line" "$work/stderr" && fail "the registration was reported as failed"
kill "$pid"; wait "$pid" 2>/dev/null || true; pid=""

# Another client holds Alt+Space before Tilora starts.
python3 - "$work/held" <<'PY' &
import ctypes as C, sys, time
x11 = C.CDLL("libX11.so.6")
x11.XOpenDisplay.restype = C.c_void_p
x11.XOpenDisplay.argtypes = [C.c_char_p]
x11.XDefaultRootWindow.restype = C.c_ulong
x11.XDefaultRootWindow.argtypes = [C.c_void_p]
x11.XStringToKeysym.restype = C.c_ulong
x11.XStringToKeysym.argtypes = [C.c_char_p]
x11.XKeysymToKeycode.restype = C.c_ubyte
x11.XKeysymToKeycode.argtypes = [C.c_void_p, C.c_ulong]
x11.XGrabKey.argtypes = [C.c_void_p, C.c_int, C.c_uint, C.c_ulong, C.c_int, C.c_int, C.c_int]
x11.XSync.argtypes = [C.c_void_p, C.c_int]
dpy = x11.XOpenDisplay(None)
if not dpy:
    sys.exit("cannot open the display")
root = x11.XDefaultRootWindow(dpy)
space = x11.XKeysymToKeycode(dpy, x11.XStringToKeysym(b"space"))
mod1 = 1 << 3
x11.XGrabKey(dpy, space, mod1, root, 1, 1, 1)
x11.XSync(dpy, 0)  # an error here would end this process
open(sys.argv[1], "w").write("held\n")
while True:
    time.sleep(1)
PY
holder_pid=$!
for _ in $(seq 100); do [ -s "$work/held" ] && break; sleep 0.05; done
[ -s "$work/held" ] || fail "the other client could not grab Alt+Space"

start_tilora
timeout 20 xdotool search --sync --onlyvisible --name '^Tilora$' >/dev/null || fail "the launcher did not show"
sleep 1
count=$(grep -cF "$line" "$work/stderr" || true)
[ "$count" = 1 ] || fail "expected one line about the shortcut, found $count"
grep -qE "^Tilora: ショートカットを登録できませんでした \(10\): ほかのプログラムが使っています$" "$work/stderr" ||
  fail "the line does not carry BadAccess (10): $(grep -F "$line" "$work/stderr")"
kill -0 "$pid" 2>/dev/null || fail "Tilora ended after the refused grab"
xdotool key alt+space
sleep 0.5
visible || fail "Alt+Space held by another client still reached the launcher"
kill -0 "$pid" 2>/dev/null || fail "Tilora ended"
echo "PASS a grab held by another client: one line with BadAccess (10), Tilora keeps running"

# The other client lets go of Alt+Space; starting Tilora again, as the README
# advises, shows the running launcher, which takes the freed key.
kill "$holder_pid"; wait "$holder_pid" 2>/dev/null || true; holder_pid=""
xdotool key Escape
wait_visible no || fail "Escape did not hide the launcher"
env -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS HOME="$home" \
  XDG_RUNTIME_DIR="$work/runtime" XDG_DATA_DIRS="$work/empty" LC_ALL=ja_JP.UTF-8 QT_QPA_PLATFORM=xcb \
  "$program" 2>>"$work/stderr.second" || fail "the second start failed"
wait_visible yes || fail "the second start did not show the launcher"
# The key is asked for again a moment after the showing: a press before that reaches nobody.
hid=no
for _ in $(seq 10); do
  sleep 0.5
  xdotool key alt+space
  if wait_visible no; then hid=yes; break; fi
done
[ "$hid" = yes ] || fail "Alt+Space freed by the other client did not reach the launcher after a second start"
xdotool key alt+space
wait_visible yes || fail "Alt+Space did not show the launcher again"
count=$(grep -cF "$line" "$work/stderr" || true)
[ "$count" = 1 ] || fail "expected still one line about the shortcut, found $count"
echo "PASS a freed Alt+Space is taken at the next showing, with no further line"
