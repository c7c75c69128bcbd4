#!/usr/bin/env bash
# With Orca itself, through the real accessibility bus under Xvfb. What Orca
# says is read from what speech-dispatcher was given to speak: its generic
# module appends every utterance to spoken.txt at once (Orca's own debug log is
# written through a buffer and lags behind, so it is kept for reading only).
# Orca's messages are in English. Orca runs in a process namespace of its own:
# it refuses to start beside any other Orca of the same user. After a second
# start (the launcher hidden, then shown again): the search field is spoken
# once, as editable text, and last; Where Am I (KP_Enter) on the search field
# and on the ringed tile is Orca's, answered (the tile's column and row in its
# page's table), and starts nothing; Down reads the next row; a blank says its
# word once; the search announces its highlighted result and count, nothing
# found, and its clearing; the tile's menu opens on its first item, which is
# said, and Escape gives the tile back; a folder is announced with its item
# count, its items placed in its own columns without the name field, Tab
# reaches the name field, and Escape gives the folder back.
# Orca and speech-dispatcher are installed (as root, with apt-get) when missing;
# skipped (77) when they are missing and cannot be installed.
# usage: xvfb_orca.sh PATH_TO_TILORA
set -euo pipefail
source "$(dirname "$0")/xvfb_common.sh"

missing=()
command -v orca >/dev/null || missing+=(orca)
command -v speech-dispatcher >/dev/null || missing+=(speech-dispatcher)
[ -x /usr/libexec/at-spi-bus-launcher ] || missing+=(at-spi2-core)
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get install -y --no-install-recommends "${missing[@]}" >/dev/null 2>&1 ||
      { apt-get update >/dev/null 2>&1 && apt-get install -y --no-install-recommends "${missing[@]}" >/dev/null 2>&1; } ||
      { echo "SKIP: could not install ${missing[*]}"; exit 77; }
  else
    echo "SKIP: ${missing[*]} not installed (Debian: orca speech-dispatcher at-spi2-core)"; exit 77
  fi
fi
command -v unshare >/dev/null || { echo "SKIP: unshare is not installed"; exit 77; }
launcher=/usr/libexec/at-spi-bus-launcher
[ -x "$launcher" ] || { echo "FAIL: at-spi2-core is needed"; exit 1; }

work=$(mktemp -d)
home="$work/home"
xvfb_pid="" pid=""
trap stop_program_and_xvfb EXIT

fixture_home "$1"
apps="$home/Applications"
mkdir -p "$home/.local/share/Tilora"
cat >"$home/.local/share/Tilora/layout.json" <<JSON
{"items":[{"app":{"_0":"$apps/ターミナル.app"}},{"app":{"_0":"$apps/計算機.app"}},
  {"folder":{"_0":{"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","name":"道具",
   "apps":["$apps/メモ.app","$apps/写真.app","$apps/天気.app"]}}},
  {"gap":{"_0":"0E984725-C51C-4BF4-9960-E1C80E27ABA0"}}],
 "hidden":[],"favorites":[]}
JSON

# Speech without sound: every text the module gets is appended to spoken.txt.
mkdir -p "$work/speech/modules" "$work/orca-home" "$work/orca-prefs"
echo "default_driver=null" >"$work/orca-home/.libao"
cat >"$work/speech/speechd.conf" <<CONF
AddModule "capture" "sd_generic" "capture.conf"
DefaultModule capture
LanguageDefaultModule "en" "capture"
LanguageDefaultModule "ja" "capture"
AudioOutputMethod "libao"
CONF
cat >"$work/speech/modules/capture.conf" <<CONF
GenericExecuteSynth "printf '%s\\\\n' \\'\$DATA\\' >> $work/spoken.txt"
GenericLanguage "en" "en" "utf-8"
GenericLanguage "ja" "ja" "utf-8"
AddVoice "en" "MALE1" "capture"
AddVoice "ja" "MALE1" "capture"
CONF

start_xvfb 1440x900

cat >"$work/session.sh" <<'SH'
set -euo pipefail
source "$COMMON"
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true; kill -KILL "$orca" 2>/dev/null || true; { wait; } 2>/dev/null' EXIT
"$LAUNCHER" --launch-immediately 2>"$work/atspi.err" &
pids+=($!)
cat >"$work/start.sh" <<START
exec env -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME="$home" XDG_RUNTIME_DIR="$work/runtime" \
    XDG_DATA_DIRS="$work/empty" LC_ALL=ja_JP.UTF-8 QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
    "$program" "\$@"
START
tilora() { bash "$work/start.sh" "$@"; }
HOME="$work/orca-home" XDG_RUNTIME_DIR="$work/runtime" speech-dispatcher -s -t 0 -C "$work/speech" \
  >"$work/speechd.out" 2>&1 &
pids+=($!)
# Orca first, as at a login where it runs before the launcher starts.
env HOME="$work/orca-home" LC_ALL=C.UTF-8 LANGUAGE= XDG_RUNTIME_DIR="$work/runtime" \
  unshare -pf --kill-child --mount-proc orca ${ORCA_DEBUG:+--debug --debug-file "$work/orca.log"} --user-prefs "$work/orca-prefs" \
  >"$work/orca.out" 2>&1 &
orca=$!  # Orca leaves on SIGTERM only after a long wait
orca_ready() { grep -q "^Screen reader on" "$work/spoken.txt" 2>/dev/null; }
wait_for 30 orca_ready || fail "Orca did not start: $(tail -n 5 "$work/orca.out")"
tilora 2>"$work/stderr" &
pids+=($!)
wait_for 20 shown || fail "the launcher did not show"
sleep 1
"$PYTHON" "$work/check.py" || { echo "--- spoken:"; cat "$work/spoken.txt"; fail "what Orca said"; }
SH

cat >"$work/check.py" <<'PY'
import os, subprocess, sys, time
SPOKEN = os.path.join(os.environ["work"], "spoken.txt")
HOME = os.environ["home"]
START = os.path.join(os.environ["work"], "start.sh")
failures = []

def check(ok, what):
    print(("PASS " if ok else "FAIL ") + what)
    if not ok:
        failures.append(what)
    return ok

def spoken():
    with open(SPOKEN, encoding="utf-8", errors="replace") as f:
        return [line.strip() for line in f if line.strip()]

def said_after(mark, wanted, seconds=5):
    """What was spoken since mark, once wanted(it) holds (or after seconds), and whether it did."""
    deadline = time.time() + seconds
    while True:
        lines = spoken()[mark:]
        if wanted(lines) or time.time() > deadline:
            return wanted(lines), lines
        time.sleep(0.1)

def quiet(seconds=0.8):
    """Waits until nothing new has been spoken for a while; the count of what was spoken."""
    count, since = len(spoken()), time.time()
    while time.time() - since < seconds:
        time.sleep(0.1)
        if len(spoken()) != count:
            count, since = len(spoken()), time.time()
    return count

def key(*names):
    subprocess.run(["xdotool", "key", "--delay", "150", *names], check=True)

def shown():
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Tilora$"], capture_output=True, text=True)
    return bool(out.stdout.strip())

def wait(seconds, done):
    deadline = time.time() + seconds
    while time.time() < deadline and not done():
        time.sleep(0.1)
    return done()

def launched(name):
    return os.path.exists(os.path.join(HOME, "launched", name + ".app"))

# Hidden, then shown again by a second start.
quiet()
key("Escape")
if not check(wait(10, lambda: not shown()), "Escape hides the launcher"):
    sys.exit(1)
mark = quiet()
subprocess.run(["bash", START], stderr=subprocess.DEVNULL)
if not check(wait(20, shown), "the second start shows the launcher"):
    sys.exit(1)
said_after(mark, lambda l: any("検索" in x for x in l))
end = quiet(1.5)
lines = spoken()[mark:end]
field = [x for x in lines if x.startswith("検索")]
check(len(field) == 1 and lines[-1].startswith("検索") and "read only" not in field[0] and "text" in field[0],
      f"the second showing announces the search field once, last, as editable text: {lines!r}")

mark = quiet()
key("KP_Enter")
ok, lines = said_after(mark, lambda l: any(x.startswith("検索") and "text" in x for x in l))
check(ok and not any("read only" in x for x in lines), f"Where Am I on the search field: editable text: {lines!r}")

# The search: the highlighted result with the count of this query, nothing found, cleared.
for typed, wanted in (("keisanki", "計算機、1件中1件目"), ("zzz", "見つかりません"), (None, "検索を消去しました")):
    mark = quiet()
    if typed:
        subprocess.run(["xdotool", "type", "--delay", "60", typed], check=True)
    else:
        key("Escape")
    ok, lines = said_after(mark, lambda l: any(wanted in x for x in l))
    check(ok, f"{typed or 'Escape'} is announced as {wanted}: {lines!r}")

# Where Am I on the ringed tile: Orca's answer, nothing started.
key("Tab", "Tab", "Tab")
mark = quiet()
key("KP_Enter")
ok, lines = said_after(mark, lambda l: "ターミナル." in l and any(x.startswith("column 1 of 7 row 1 of ") for x in l))
check(ok, f"Where Am I on the ringed tile answers with it and its column and row: {lines!r}")
time.sleep(1.5)
check(not launched("ターミナル"), "Where Am I started nothing")

# The tile's menu: announced as a menu, its first item highlighted; Escape gives the tile back.
mark = quiet()
key("Menu")
ok, lines = said_after(mark, lambda l: any(x.startswith("開く") for x in l))
check(ok, f"the Menu key opens the tile's menu on its first item, said: {lines!r}")
mark = quiet()
key("Escape")
ok, lines = said_after(mark, lambda l: any(x.startswith("ターミナル") for x in l))
check(ok, f"Escape from the menu announces the tile again: {lines!r}")
check(shown(), "Escape from the menu leaves the launcher shown")

# The grid as a table: Down reads the row reached (Orca reads a table's whole row
# when the row changes, and says no coordinates then); Where Am I there says the
# column and row; the blank, reached by Right, says its word once.
tiles = len(os.listdir(os.path.join(HOME, "Applications"))) - 3 + 2  # the folder's three in it, the blank
rows = (tiles + 6) // 7
mark = quiet()
key("Down")
ok, lines = said_after(mark, lambda l: len(l) >= 8)
check(ok and lines[-1] == "アプリケーション." and "ターミナル." not in lines,
      f"Down reads the second row, its seven tiles, then the ringed one's description: {lines!r}")
mark = quiet()
key("KP_Enter")
ok, lines = said_after(mark, lambda l: any(f"column 1 of 7 row 2 of {rows}" in x for x in l))
check(ok and "table cell." in lines, f"Where Am I below the first tile: a table cell, column 1 of 7, row 2 of {rows}: {lines!r}")
key("Up")
quiet()
mark = quiet()
key("Right", "Right", "Right")
ok, lines = said_after(mark, lambda l: l[-1:] == ["空白."], 8)
end = quiet()
check(ok and sum("空白" in x for x in spoken()[mark:end]) == 1, f"the blank says its word once: {spoken()[mark:end]!r}")
key("Left", "Left", "Left")
quiet()

# The folder: its name and item count, its first item as 1 of 3, the name field on Tab.
key("Right", "Right")
mark = quiet()
key("Return")
ok, lines = said_after(mark, lambda l: any("フォルダ「道具」、3項目" in x for x in l))
check(ok, f"the folder is announced with its name and count: {lines!r}")
mark = quiet()
key("KP_Enter")
ok, lines = said_after(mark, lambda l: any("column 1 of 3 row 1 of 1" in x for x in l))
check(ok, f"Where Am I on the folder's first item: column 1 of its 3, row 1 of 1: {lines!r}")
mark = quiet()
key("Tab")
ok, lines = said_after(mark, lambda l: any("フォルダ名" in x and "text" in x for x in l))
check(ok, f"Tab reaches the folder's name field: {lines!r}")
key("Tab")
mark = quiet()
key("Escape")
ok, lines = said_after(mark, lambda l: any(x.startswith("道具") for x in l))
check(ok, f"Escape closes the folder and announces its tile: {lines!r}")
check(shown(), "Escape from the folder leaves the launcher shown")
key("Left", "Left")
quiet()
# Return, not Orca's key, still starts it.
key("Return")
check(wait(10, lambda: launched("ターミナル")), "Return starts the ringed tile")
sys.exit(1 if failures else 0)
PY

export COMMON="$(cd "$(dirname "$0")" && pwd)/xvfb_common.sh" LAUNCHER="$launcher" PYTHON=/usr/bin/python3 work home program
dbus-run-session -- bash "$work/session.sh" 2> >(grep -v -e 'fd limit' -e '^dbus-daemon' -e 'SpiRegistry' >&2)
