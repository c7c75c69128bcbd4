#!/usr/bin/env bash
# A desktop entry under Xvfb: an entry in the user's applications folder whose
# Exec writes a marker is found, shown as the only tile, and started by a click.
# usage: xvfb_desktop_entry.sh PATH_TO_TILORA
set -euo pipefail
program="$1"
work=$(mktemp -d)
xvfb_pid="" pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; cat "$work/stderr" 2>/dev/null || true; exit 1; }

home="$work/home"
mkdir -p "$home/.local/share/applications/tools" "$home/bin" "$work/empty"
mkdir -m 700 "$work/runtime"
cat > "$home/bin/marker-tool" <<'SH'
#!/bin/sh
# Records its arguments and working folder, one per line.
{ pwd; for a in "$@"; do echo "$a"; done; } > "$HOME/entry-started"
SH
chmod +x "$home/bin/marker-tool"
# In a sub-folder: its desktop-file ID is tools-marker.desktop.
cat > "$home/.local/share/applications/tools/marker.desktop" <<EOF2
[Desktop Entry]
Type=Application
Name=Marker Tool
Name[ja]=マーカー
Exec=$home/bin/marker-tool --from-entry "two words" %U
Path=$work
Categories=Utility;
EOF2
cat > "$home/.local/share/applications/gone.desktop" <<'EOF2'
[Desktop Entry]
Type=Application
Name=Not shown
Exec=true
NoDisplay=true
EOF2

Xvfb -displayfd 3 -noreset -screen 0 1440x900x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -n 1 "$work/display")"

env -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME="$home" XDG_RUNTIME_DIR="$work/runtime" \
  XDG_DATA_DIRS="$work/empty" LC_ALL=ja_JP.UTF-8 QT_QPA_PLATFORM=xcb "$program" 2>"$work/stderr" &
pid=$!
timeout 20 xdotool search --sync --onlyvisible --name '^Tilora$' >/dev/null || fail "the launcher did not show"

layout="$home/.local/share/Tilora/layout.json"
# A first start writes its layout once its first frame is up (at most a second on).
for _ in $(seq 50); do [ -s "$layout" ] && break; sleep 0.1; done
grep -q 'tools\\/marker.desktop' "$layout" || fail "the entry is not in the arrangement"
grep -q 'gone.desktop' "$layout" && fail "an entry with NoDisplay=true was arranged"
echo "PASS the entry was found and arranged; the hidden one was left out"

# The only tile is in the first cell: cells 172 x 140 points from (118, 120).
sleep 0.5  # the appearing animation (0.18 s) ends before the click
xdotool mousemove 204 185 click 1
for _ in $(seq 100); do [ -s "$home/entry-started" ] && break; sleep 0.05; done
[ -s "$home/entry-started" ] || fail "the entry's Exec did not run"
expected=$(printf '%s\n%s\n%s' "$work" "--from-entry" "two words")
[ "$(cat "$home/entry-started")" = "$expected" ] || fail "unexpected command: $(cat "$home/entry-started")"
echo "PASS a click ran its Exec in its Path, quoted arguments kept, %U dropped"

for _ in $(seq 60); do xdotool search --onlyvisible --name '^Tilora$' >/dev/null 2>&1 || break; sleep 0.05; done
xdotool search --onlyvisible --name '^Tilora$' >/dev/null 2>&1 && fail "the window stayed after the launch"
echo "PASS the window closed after the launch"
