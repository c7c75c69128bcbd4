#!/usr/bin/env bash
# Japanese typed through a real input method (ibus with mozc) into the real
# program under Xvfb: "kamera" composes かめら, whose candidate window opens
# under the search field; Escape during the composition cancels only it (the
# launcher stays); Return during it commits かめら (nothing starts), which
# finds カメラ, and the next Return starts it. mozc refuses to run as root
# and ibus serves only its own user's clients: the session bus, ibus, mozc
# and the program run as the unprivileged user "nobody"; Xvfb and xdotool as
# the caller. Skips (exit 77) only where ibus or mozc cannot run here.
# usage: xvfb_input_method.sh PATH_TO_TILORA
set -euo pipefail
source "$(dirname "$0")/xvfb_common.sh"

skip() {
  echo "SKIP: $*"
  exit 77
}
command -v ibus-daemon >/dev/null && command -v ibus >/dev/null || skip "ibus is not installed (Debian: ibus)"
[ -x /usr/lib/ibus-mozc/ibus-engine-mozc ] || skip "ibus-mozc is not installed"
[ -x /usr/lib/mozc/mozc_server ] || skip "mozc-server is not installed"
command -v dbus-run-session >/dev/null || skip "dbus-run-session is not installed"
user=nobody
if [ "$(id -u)" -eq 0 ]; then
  id "$user" >/dev/null 2>&1 || skip "no user $user to run mozc as (it refuses root)"
  as_user() { runuser -u "$user" -- "$@"; }
else
  user=$(id -un)
  as_user() { "$@"; }
fi

work=$(mktemp -d)
chmod 755 "$work"
home="$work/home"
xvfb_pid="" pid="" session_pid=""
# The user's session runs in a session of its own (setsid): ibus, its portal and
# engine, the accessibility bus and the program all keep its id, even those
# that leave their parent. All of them end with the test.
end_session() {
  local sid _
  sid=$(cat "$work/out/session.sid" 2>/dev/null || true)
  [[ "$sid" =~ ^[0-9]+$ ]] && [ "$sid" -gt 1 ] && [ "$sid" != "$(ps -o sid= -p $$ | tr -d ' ')" ] || return 0
  pkill -TERM -s "$sid" 2>/dev/null || return 0
  for _ in $(seq 30); do pgrep -s "$sid" >/dev/null || return 0; sleep 0.1; done
  pkill -KILL -s "$sid" 2>/dev/null || true
}
cleanup() {
  end_session
  [ -z "$session_pid" ] || kill -- "$session_pid" 2>/dev/null || true
  stop_program_and_xvfb
}
trap cleanup EXIT

copy_program "$1"
chmod -R a+rX "$work/bin" "$work/libexec"
apps="$home/.local/share/applications"
mkdir -p "$apps" "$home/bin" "$home/.config/mozc" "$work/empty" "$work/out"
cat >"$home/bin/mark" <<'SH'
#!/bin/sh
# Leaves a marker named by its argument.
mkdir -p "$HOME/started" && touch "$HOME/started/$1"
SH
chmod +x "$home/bin/mark"
entry() {  # ID MARKER NAME
  printf '[Desktop Entry]\nType=Application\nExec=%s %s\nName=%s\n' "$home/bin/mark" "$2" "$3" >"$apps/$1.desktop"
}
entry camera camera カメラ
entry calc calc 計算機
entry notes notes メモ帳
# mozc starts in direct input unless its engine is named active on launch.
cat >"$home/.config/mozc/ibus_config.textproto" <<'CONF'
engines {
  name : "mozc-jp"
  longname : "Mozc"
  layout : "default"
  layout_variant : ""
  layout_option : ""
  rank : 80
}
active_on_launch: True
CONF
mkdir -m 700 "$work/runtime"
chown -R "$user" "$home" "$work/runtime" "$work/out"
chmod 700 "$home"

# The user's session: its bus, ibus as a child, mozc as ibus's engine, then the program.
cat >"$work/session.sh" <<'SH'
#!/bin/sh
out=$1 program=$2
ps -o sid= -p $$ | tr -d ' ' >"$out/session.sid"
ibus-daemon --single --panel=disable --verbose >"$out/ibus.log" 2>&1 &
i=0
# The daemon may answer "failed" while it takes the engine all the same.
until ibus engine mozc-jp 2>>"$out/engine.err"; [ "$(ibus engine 2>/dev/null)" = mozc-jp ]; do
  i=$((i + 1))
  [ "$i" -lt 100 ] || { echo "no engine" >"$out/failed"; exit 1; }
  sleep 0.1
done
ibus engine >"$out/engine"
QT_IM_MODULE=ibus QT_QPA_PLATFORM=xcb LC_ALL=ja_JP.UTF-8 "$program" 2>"$out/stderr" &
echo $! >"$out/program.pid"
wait
SH
chmod 755 "$work/session.sh"

start_xvfb 1440x900
as_user env -i PATH="$PATH" HOME="$home" XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$home/.config" \
  XDG_DATA_DIRS="$work/empty:/usr/share" DISPLAY="$DISPLAY" LANG=ja_JP.UTF-8 \
  setsid dbus-run-session -- "$work/session.sh" "$work/out" "$program" >"$work/session.log" 2>&1 &
session_pid=$!
ln -s "$work/out/stderr" "$work/stderr"
wait_for 20 test -s "$work/out/engine" -o -e "$work/out/failed" || true
if [ ! -s "$work/out/engine" ]; then
  cat "$work/session.log" "$work/out/engine.err" "$work/out/ibus.log" 2>/dev/null | tail -n 20
  skip "ibus did not start the mozc engine here"
fi
echo "ibus engine: $(cat "$work/out/engine")"
wait_for 20 shown || fail "the launcher did not show"
sleep 1  # the appearing animation and the search field's second focusing

started() { ls "$home/started" 2>/dev/null | tr '\n' ' '; }
# The visible windows, smaller than the screen, that are not the launcher's
# (mozc's candidate window is one).
other_windows() {
  local w
  for w in $(xdotool search --onlyvisible --name '' 2>/dev/null); do
    [ "$(xdotool getwindowname "$w" 2>/dev/null)" = Tilora ] && continue
    xwininfo -id "$w" 2>/dev/null | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF}
      /Width:/{w=$NF} /Height:/{h=$NF} END{if (w > 20 && h > 20 && w < 1440) print x, y, w, h}'
  done
}

# Escape while composing cancels the composition only: with an empty query
# the program would hide the launcher on Escape.
xdotool type --delay 60 kamera
sleep 1
xdotool key Escape
sleep 0.7
shown || fail "Escape during the composition reached the launcher and hid it"
echo "PASS Escape during the composition left the launcher shown"

# The candidate window opens under the search field: at 1440x900 the field
# is the top strip's capsule, 260 wide, centred ((590..850), 40..70 or so).
xdotool type --delay 60 kamera
sleep 1.5
candidates=$(other_windows)
echo "windows besides the launcher while composing: ${candidates:-none}"
[ -n "$candidates" ] || fail "no candidate window appeared while composing"
read -r cx cy cw ch <<<"$(head -n 1 <<<"$candidates")"
((cx >= 560 && cx <= 860)) || fail "the candidate window's left edge $cx is not under the search field (560..860)"
((cy >= 50 && cy <= 130)) || fail "the candidate window's top $cy is not just under the search field (50..130)"
echo "PASS the candidate window ($cw x $ch) opened at $cx,$cy, under the search field"

# Return while composing commits かめら and starts nothing; the next starts カメラ.
xdotool key Return
sleep 1
[ -z "$(started)" ] || fail "Return during the composition started: $(started)"
shown || fail "Return during the composition hid the launcher"
xdotool key Return
wait_for 10 test -e "$home/started/camera" || fail "かめら and Return did not start カメラ; started: $(started)"
echo "PASS kamera, Return (commit) and Return started カメラ"
