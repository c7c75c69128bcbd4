#!/usr/bin/env bash
# Alt+Space held by xfwm4 in an Xfce session (xfwm4, tint2's tray, xfconfd and
# a notification service with actions on a private session bus):
# - the notice names Alt+Space and xfwm4, and offers a yes and a no;
# - the tray's 「ショートカットを設定…」 asks with a dialog; on yes xfconf binds
#   tilora --toggle to <Alt>space and xfwm4's window menu lets go of it;
#   Alt+Space then shows and hides the launcher; a later start asks nothing;
# - with a fresh home, the notice's yes makes the same change; its no changes
#   nothing and is remembered.
# usage: xvfb_shortcut_offer.sh PATH_TO_TILORA PATH_TO_FAKE_NOTIFICATIONS
set -euo pipefail
[ -z "${SHORTCUT_OFFER_TRACE:-}" ] || set -x
source "$(dirname "$0")/xvfb_common.sh"

# --- what each session does -------------------------------------------------
query() { xfconf-query -c xfce4-keyboard-shortcuts -p "$1" 2>/dev/null; }
line='Tilora: ショートカットを登録できませんでした (10): ほかのプログラムが使っています'
start_tilora() {
  XDG_DATA_DIRS="$WORK/empty" LC_ALL=ja_JP.UTF-8 "$PROGRAM" --background 2>>"$WORK/stderr" &
  pid=$!
}
pid=""
stop_tilora() { [ -n "$pid" ] || return 0; kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; }
settings() { cat "$HOME/.config/com.corvanta.Tilora.plist" 2>/dev/null || true; }
notices() { [ -f "$WORK/notices" ] && wc -l <"$WORK/notices" || echo 0; }
wait_notices() { for _ in $(seq 200); do [ "$(notices)" -ge "$1" ] && return 0; sleep 0.05; done; return 1; }
# xfconf holds Tilora's command on <Alt>space, and the window menu lets go of it.
given_in_xfconf() {
  [ "$(query '/commands/custom/<Alt>space')" = "tilora --toggle" ] && ! query '/xfwm4/custom/<Alt>space' >/dev/null
}
toggles() {
  local shown_=no
  for _ in $(seq 20); do
    xdotool key alt+space
    if wait_for 1 shown; then shown_=yes; break; fi
  done
  [ "$shown_" = yes ] || fail "Alt+Space did not show the launcher after the yes"
  sleep 0.4
  xdotool key alt+space
  wait_for 3 hidden || fail "Alt+Space did not hide the launcher after the yes"
}

phase_tray() {
  [ "$(query '/xfwm4/default/<Alt>space')" = popup_menu_key ] || fail "xfwm4's default window menu key is not Alt+Space"
  tint2 >"$WORK/tint2.log" 2>&1 &
  for _ in $(seq 100); do xdotool search --class tint2 >/dev/null 2>&1 && break; sleep 0.05; done
  sleep 1
  start_tilora
  wait_for 10 grep -qF "$line" "$WORK/stderr" || fail "Alt+Space was not refused as held by xfwm4"
  wait_notices 1 || fail "no notice of the held key"
  IFS='|' read -r summary body actions <"$WORK/notices"
  [ "$summary" = "Alt+Space は xfwm4 (ウィンドウメニュー) が使っています" ] || fail "the notice's summary: $summary"
  [ "$actions" = "yes,no,default" ] || fail "the notice's actions: $actions"
  given_in_xfconf && fail "xfconf changed before any yes"
  echo "PASS the notice names Alt+Space and xfwm4's window menu, offers yes and no, and changes nothing"

  tray=""
  for _ in $(seq 200); do
    for w in $(xdotool search --onlyvisible --class tilora 2>/dev/null); do
      size=$(xdotool getwindowgeometry "$w" 2>/dev/null | sed -n "s/.*Geometry: //p" || true)
      if [ "${size%x*}" -le 64 ] && [ "${size#*x}" -le 64 ]; then tray=$w; break; fi
    done
    [ -n "$tray" ] && break; sleep 0.05
  done
  [ -n "$tray" ] || fail "no tray icon in the panel"
  # The menu's second item: 「ショートカットを設定…」, below 「Tilora を開く」.
  xdotool mousemove --window "$tray" 5 5 click 1
  sleep 0.8
  xdotool key Down Down Return
  dialog=""
  for _ in $(seq 100); do
    dialog=$(xdotool search --onlyvisible --name '^Tilora$' 2>/dev/null | head -n 1 || true)
    [ -n "$dialog" ] && break; sleep 0.05
  done
  [ -n "$dialog" ] || fail "the tray's command showed no dialog"
  sleep 0.5
  xwd -silent -root | xwdtopnm 2>/dev/null | pnmtopng >"${SHORTCUT_DIALOG_PNG:-$WORK/dialog.png}"
  given_in_xfconf && fail "xfconf changed while the dialog asks"
  xdotool key Return  # the default button: 割り当てる
  wait_for 5 given_in_xfconf || fail "the yes did not bind tilora --toggle to <Alt>space in xfconf: $(xfconf-query -c xfce4-keyboard-shortcuts -l -v | grep -i space)"
  [ "$(query /commands/custom/override)" = true ] || fail "the custom commands are not in force"
  [ "$(query '/xfwm4/custom/<Primary>F1')" = workspace_1_key ] || fail "the window manager's other keys were lost"
  sleep 0.5
  xwd -silent -root | xwdtopnm 2>/dev/null | pnmtopng >"${SHORTCUT_DONE_PNG:-$WORK/done.png}"
  xdotool key Return  # closes what was changed and how to undo it
  echo "PASS the tray's dialog: on yes xfconf runs tilora --toggle on <Alt>space, xfwm4's window menu is off it"

  toggles
  echo "PASS Alt+Space shows and hides the launcher after the yes"
  settings | grep -q "<string>given</string>" || fail "the yes is not remembered: $(settings)"
  stop_tilora
  before=$(notices)
  start_tilora
  sleep 3
  [ "$(notices)" = "$before" ] || fail "a later start asked again: $(tail -n 1 "$WORK/notices")"
  toggles
  stop_tilora
  echo "PASS a later start asks nothing, and Alt+Space still toggles"
}

phase_notice() {
  start_tilora
  wait_notices 1 || fail "no notice of the held key"
  wait_for 10 given_in_xfconf || fail "the notice's yes did not change xfconf"
  wait_notices 2 || fail "no notice of what changed"
  sed -n 2p "$WORK/notices" | grep -q "^Alt+Space で Tilora を表示・非表示できるようにしました|.*元に戻すには" ||
    fail "the notice after the yes: $(sed -n 2p "$WORK/notices")"
  toggles
  stop_tilora
  echo "PASS the notice's first action is the yes: xfconf changed, what changed and its undo told, Alt+Space toggles"
}

phase_refusal() {
  start_tilora
  wait_notices 1 || fail "no notice of the held key"
  sleep 1.5
  given_in_xfconf && fail "a no changed xfconf"
  [ -z "$(query '/commands/custom/<Alt>space')" ] || fail "a no bound <Alt>space"
  settings | grep -q "<string>declined</string>" || fail "the no is not remembered: $(settings)"
  stop_tilora
  start_tilora
  sleep 3
  [ "$(notices)" = 1 ] || fail "a later start asked again after a no"
  stop_tilora
  echo "PASS the notice's no changes nothing, is remembered, and a later start asks nothing"
}

# One session: its own bus, xfconf's store in $home/.config. $1: the fake
# service's answer (an action key, or none); the rest runs in that session.
if [ "${1:-}" = --session ]; then
  shift
  answer="$1"; shift
  fail() { echo "FAIL: $*"; tail -n 20 "$WORK/stderr" 2>/dev/null || true; exit 1; }
  trap 'echo "FAIL: a command failed at line $LINENO"' ERR
  # The session's helpers go with it (the fake service would outlive its bus).
  trap 'stop_tilora; kill $(jobs -p) 2>/dev/null || true' EXIT
  "$NOTIFICATIONS" "$WORK/notices" "$answer" 2>"$WORK/notifications.err" &
  xfwm4 --compositor=off >"$WORK/xfwm4.log" 2>&1 &
  for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break; sleep 0.05; done
  sleep 1
  "phase_$1"
  exit 0
fi

work=$(mktemp -d)
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
copy_program "$1"
mkdir -p "$work/empty"
mkdir -m 700 "$work/runtime"
start_xvfb 1280x800
export XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb PROGRAM="$program" \
  WORK="$work" NOTIFICATIONS="$2" XDG_CURRENT_DESKTOP=XFCE PATH="$work/bin:$PATH"
unset XDG_DATA_HOME TILORA_DEBUG

# A fresh home and xfconf store for each session.
session() {
  export HOME="$work/home-$2" XDG_CONFIG_HOME="$work/home-$2/.config"
  mkdir -p "$HOME/.local/share/applications"
  rm -f "$work/notices"
  dbus-run-session -- "$0" --session "$1" "$2" || exit 1
}
session none tray
session yes notice
session no refusal
