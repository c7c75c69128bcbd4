#!/usr/bin/env bash
# Starts the built program with a fixture home folder and checks what a
# start leaves on disk: the predecessor's data taken over, the applications
# of ~/Applications scanned, the layout written, the program still running.
set -euo pipefail
program="$1"
home=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$home"' EXIT

bundle() {  # folder name [category]
  mkdir -p "$1/$2.app/Contents/MacOS"
  cat > "$1/$2.app/Contents/Info.plist" <<PLIST
<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>CFBundleExecutable</key><string>run</string>
<key>LSApplicationCategoryType</key><string>${3:-public.app-category.music}</string>
</dict></plist>
PLIST
}
bundle "$home/Applications" "Zeta Player"
bundle "$home/Applications" "Alpha Notes" public.app-category.productivity
bundle "$home/Applications/Tools" "Beta Tool"

# The predecessor's settings and layout, to be taken over once.
mkdir -p "$home/.config" "$home/.local/share/Orvale"
cat > "$home/.config/com.corvanta.Orvale.plist" <<'PLIST'
<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>sortOrder</key><string>name</string></dict></plist>
PLIST
cat > "$home/.local/share/Orvale/layout.json" <<JSON
{"items":[{"app":{"_0":"$home/Applications/Zeta Player.app"}}],"hidden":[],"favorites":["$home/Applications/Zeta Player.app"]}
JSON

# A private runtime folder: its single-instance socket meets no other running instance.
mkdir -m 700 "$home/runtime"
env -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME="$home" XDG_RUNTIME_DIR="$home/runtime" XDG_DATA_DIRS="$home/no-shared-data" QT_QPA_PLATFORM=offscreen \
  "$program" --background &
pid=$!

layout="$home/.local/share/Tilora/layout.json"
for _ in $(seq 100); do
  if [ -f "$layout" ] && grep -q 'Beta Tool' "$layout"; then break; fi
  sleep 0.1
done

fail() { echo "FAIL: $*"; cat "$layout" 2>/dev/null || true; exit 1; }
[ -f "$layout" ] || fail "no layout file written"
kill -0 "$pid" 2>/dev/null || fail "the program did not keep running"
# The predecessor's arrangement comes first, the new applications follow in name order.
order=$(grep -o '"_0" : "[^"]*"' "$layout" | sed 's/.*Applications\\\/\(Tools\\\/\)\{0,1\}//')
expected=$'Zeta Player.app"\nAlpha Notes.app"\nBeta Tool.app"'
[ "$order" = "$expected" ] || fail "unexpected order: $order"
grep -q '"favorites" : \[' "$layout" || fail "favorites not written"
grep -q '<key>sortOrder</key>' "$home/.config/com.corvanta.Tilora.plist" || fail "sortOrder not migrated"
grep -q '<key>migratedFromOrvale</key>' "$home/.config/com.corvanta.Tilora.plist" || fail "migration flag not set"
echo "e2e headless start-up: 1 passed, 0 failed"
