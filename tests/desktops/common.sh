# Sourced by the scripts that put the launcher on a real desktop's compositor.
# As root the desktop and every program in it run as nobody, in a folder of
# their own ($work, made here): the compositors refuse root or want a user's
# session bus.
work=$(mktemp -d)
chmod 711 "$work"
as_user=()
[ "$(id -u)" = 0 ] && as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
desktop_home="$work/desktop" runtime="$work/runtime"
mkdir -p "$desktop_home"
mkdir -m 700 "$runtime"
[ "$(id -u)" = 0 ] && chown 65534:65534 "$desktop_home" "$runtime"
pids=()
cleanup() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  [ -z "${KEEP_WORK:-}" ] || { echo "kept $work"; return; }
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }
wait_for() {  # seconds, command...
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do ((SECONDS < deadline)) || return 1; sleep 0.2; done
}
# The prefix that runs a command as the desktop's user, in its session: a
# simple command, so that $! of one started in the background is its own pid.
in_session=(env HOME="$desktop_home" XDG_RUNTIME_DIR="$runtime" DBUS_SESSION_BUS_ADDRESS="unix:path=$runtime/bus"
  "${as_user[@]}")
# The desktop's own session bus; its pid joins pids.
start_session_bus() {
  "${in_session[@]}" dbus-daemon --session --address="unix:path=$runtime/bus" --nofork --nopidfile >"$work/session-bus.log" 2>&1 &
  pids+=($!)
  wait_for 10 test -S "$runtime/bus" || fail "the session bus did not start"
}
# The fixture home, and the program in $work: the launcher runs from there as the desktop's user.
prepare_launcher() {  # tilora command
  mkdir -p "$work/bin" "$work/libexec/tilora" "$work/empty"
  cp "$1" "$work/bin/tilora"
  cp "$(dirname "$1")/../libexec/tilora/tilora" "$work/libexec/tilora/tilora"
  launcher_home="$work/home"  # as in $launcher
  python3 "$(dirname "${BASH_SOURCE[0]}")/../fixtures/make_home.py" "$launcher_home" >/dev/null
  [ "$(id -u)" = 0 ] && chown -R 65534:65534 "$launcher_home"
  return 0
}
# The prefix that starts the launcher (or a second start: it hands over and
# ends) as the desktop's user, with a fixture home; variables may follow.
launcher=("${in_session[@]}" env -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u QT_QPA_PLATFORM -u DISPLAY -u XAUTHORITY
  -u XDG_ACTIVATION_TOKEN -u DESKTOP_STARTUP_ID HOME="$work/home" XDG_DATA_DIRS="$work/empty" LC_ALL=C.UTF-8)
# The colour of screenshot pixels, one "R G B" line for each X,Y given.
pixels() {  # file.png X,Y...
  local file=$1
  shift
  pngtopnm "$file" | python3 -c '
import sys
data = sys.stdin.buffer.read()
fields, at = [], 0
while len(fields) < 4:
    while data[at:at + 1].isspace(): at += 1
    start = at
    while not data[at:at + 1].isspace(): at += 1
    fields.append(data[start:at])
width = int(fields[1])
pixels = data[at + 1:]
for point in sys.argv[1:]:
    x, y = map(int, point.split(","))
    print(*pixels[3 * (y * width + x):3 * (y * width + x) + 3])' "$@"
}
