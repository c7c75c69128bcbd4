#!/usr/bin/env bash
# With Orca itself, through the real accessibility bus under Xvfb; what Orca
# says is read from its debug log (its "SPEECH OUTPUT" lines; speech-dispatcher
# runs with a generic module that writes the spoken text to a file and no
# sound), Orca's own messages in English. Orca runs in a process namespace of
# its own: it refuses to start beside any other Orca of the same user. After a second start (the launcher hidden, then shown
# again): Where Am I (KP_Enter) on the ringed tile is Orca's, answered with the
# tile and starting nothing; the search field is spoken as editable text.
# Skipped (77) when Orca is not installed. Run by hand, not yet by ctest: the
# field's announcement at a showing and Orca's answers still fail now and then.
# usage: xvfb_orca.sh PATH_TO_TILORA
set -euo pipefail
source "$(dirname "$0")/xvfb_common.sh"

for tool in orca speech-dispatcher unshare; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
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
{"items":[{"app":{"_0":"$apps/ターミナル.app"}},{"app":{"_0":"$apps/計算機.app"}}],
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
AddVoice "en" "MALE1" "capture"
AddVoice "ja" "MALE1" "capture"
CONF

start_xvfb 1440x900

cat >"$work/session.sh" <<'SH'
set -euo pipefail
source "$COMMON"
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true; kill -KILL "$orca" 2>/dev/null || true; wait' EXIT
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
  unshare -pf --kill-child --mount-proc orca --debug --user-prefs "$work/orca-prefs" --debug-file "$work/orca.log" \
  >"$work/orca.out" 2>&1 &
orca=$!  # Orca leaves on SIGTERM only after a long wait
orca_ready() { grep -q "SPEECH OUTPUT: 'Screen reader on" "$work/orca.log" 2>/dev/null; }
wait_for 30 orca_ready || fail "Orca did not start: $(tail -n 5 "$work/orca.out")"
tilora 2>"$work/stderr" &
pids+=($!)
wait_for 20 shown || fail "the launcher did not show"
sleep 1
"$PYTHON" "$work/check.py" || fail "what Orca said"
SH

cat >"$work/check.py" <<'PY'
import os, re, subprocess, sys, time
LOG = os.path.join(os.environ["work"], "orca.log")
HOME = os.environ["home"]
failures = []

def check(ok, what):
    print(("PASS " if ok else "FAIL ") + what)
    if not ok:
        failures.append(what)
    return ok

def spoken():
    with open(LOG, encoding="utf-8", errors="replace") as f:
        return re.findall(r"SPEECH OUTPUT: '(.*?)'(?:\{|$)", f.read(), re.M)

def said_after(mark, seconds, wanted):
    deadline = time.time() + seconds
    while time.time() < deadline:
        text = " | ".join(spoken()[mark:])
        if wanted(text):
            return True, text
        time.sleep(0.1)
    return False, " | ".join(spoken()[mark:])

def shown():
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Tilora$"], capture_output=True, text=True)
    return bool(out.stdout.strip())

def wait(seconds, done):
    deadline = time.time() + seconds
    while time.time() < deadline and not done():
        time.sleep(0.1)
    return done()

# Hidden, then shown again by a second start.
subprocess.run(["xdotool", "key", "Escape"], check=True)
if not check(wait(10, lambda: not shown()), "Escape hides the launcher"):
    sys.exit(1)
time.sleep(1)
mark = len(spoken())
subprocess.run(["bash", os.path.join(os.environ["work"], "start.sh")], stderr=subprocess.DEVNULL)
if not check(wait(20, shown), "the second start shows the launcher"):
    sys.exit(1)
ok, text = said_after(mark, 5, lambda t: "検索" in t)
check(ok and "read only" not in text, f"the second showing announces the search field, editable: {text!r}")
mark = len(spoken())
subprocess.run(["xdotool", "key", "KP_Enter"], check=True)
ok, text = said_after(mark, 5, lambda t: "検索" in t and "text" in t)
check(ok and "read only" not in text, f"Where Am I on the search field: editable text: {text!r}")

# Where Am I on the ringed tile: Orca's answer, nothing started.
subprocess.run(["xdotool", "key", "--delay", "150", "Tab", "Tab", "Tab"], check=True)
time.sleep(1)
mark = len(spoken())
subprocess.run(["xdotool", "key", "KP_Enter"], check=True)
ok, text = said_after(mark, 5, lambda t: "ターミナル" in t)
check(ok, f"Where Am I on the ringed tile answers with it: {text!r}")
time.sleep(1.5)
check(not os.path.exists(os.path.join(HOME, "launched", "ターミナル.app")), "Where Am I started nothing")
# Return, not Orca's key, still starts it.
subprocess.run(["xdotool", "key", "Return"], check=True)
deadline = time.time() + 10
while time.time() < deadline and not os.path.exists(os.path.join(HOME, "launched", "ターミナル.app")):
    time.sleep(0.1)
check(os.path.exists(os.path.join(HOME, "launched", "ターミナル.app")), "Return starts the ringed tile")
sys.exit(1 if failures else 0)
PY

export COMMON="$(cd "$(dirname "$0")" && pwd)/xvfb_common.sh" LAUNCHER="$launcher" PYTHON=/usr/bin/python3 work home program
dbus-run-session -- bash "$work/session.sh" 2> >(grep -v -e 'fd limit' -e '^dbus-daemon' -e 'SpiRegistry' >&2)
