#!/usr/bin/env bash
# SIGTERM (a logout), SIGHUP (its terminal gone) and SIGINT (Ctrl+C) end the
# real program as its quit command does: exit status 0, its socket gone from
# the runtime folder, and the layout saved. Each signal comes at a first start,
# after the launcher is shown and before the layout's write held for its first
# frame (a start caught after that write is tried again), so only an orderly
# end writes the file. A signal the program was started with ignored (nohup)
# stays ignored.
set -euo pipefail
program="$1"
here=$(cd "$(dirname "$0")" && pwd)
root=$(mktemp -d)
pid=
trap '[ -z "$pid" ] || kill -KILL "$pid" 2>/dev/null || true; rm -rf "$root"' EXIT
python=$(python3 -c 'import sys; print(sys.executable)')

failures=0 passes=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# start NAME [env options...]: a first start in a fresh home, until it is shown; sets work, home, layout, pid.
start() {
  work=$root/$1
  shift
  home=$work/home
  layout=$home/.local/share/Tilora/layout.json
  mkdir -p "$work" && mkdir -m 700 "$work/run"
  "$python" "$here/../fixtures/make_home.py" "$home" 0 >/dev/null
  # A background job of this shell would start with SIGINT ignored.
  env --default-signal=TERM,HUP,INT "$@" -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME="$home" XDG_RUNTIME_DIR="$work/run" \
    XDG_DATA_DIRS="$home/no-shared-data" QT_QPA_PLATFORM=offscreen TILORA_TRACE=1 \
    "$program" 2>"$work/err" &
  pid=$!
  for _ in $(seq 500); do
    grep -q ' ordered in$' "$work/err" 2>/dev/null && return 0
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.01
  done
  return 1
}
# ended SECONDS: waits for the program's end, sets rc; false if it still runs.
ended() {
  for _ in $(seq $(($1 * 20))); do
    if ! kill -0 "$pid" 2>/dev/null; then
      set +e
      wait "$pid"
      rc=$?
      set -e
      pid=
      return 0
    fi
    sleep 0.05
  done
  return 1
}
socket() { echo "$work/run/tilora-$(id -u)"; }

for signal in TERM HUP INT; do
  caught= before=$failures
  for attempt in 1 2 3 4 5; do
    start "$signal-$attempt" || { fail "SIG$signal: the launcher was never shown"; break; }
    [ -e "$layout" ] && held=no || held=yes
    [ -S "$(socket)" ] || fail "SIG$signal: no socket while running"
    kill -"$signal" "$pid"
    if ! ended 10; then
      fail "SIG$signal: still running 10 s after the signal"
      kill -KILL "$pid"
      pid=
      break
    fi
    if [ "$held" = no ]; then
      echo "SIG$signal: the layout was written before the signal came; again"
      continue
    fi
    caught=yes
    [ "$rc" = 0 ] || fail "SIG$signal: exit status $rc, not 0"
    [ ! -e "$(socket)" ] || fail "SIG$signal: the socket was left in the runtime folder"
    if [ -f "$layout" ]; then
      "$python" -c 'import json, sys; items = json.load(open(sys.argv[1]))["items"]; sys.exit(0 if len(items) == 20 else 1)' \
        "$layout" || fail "SIG$signal: the layout file does not hold the 20 applications"
    else
      fail "SIG$signal: the held layout was not saved"
    fi
    break
  done
  [ -n "$caught" ] || [ "$failures" != "$before" ] || fail "SIG$signal: never sent before the held save"
  [ "$failures" = "$before" ] && passes=$((passes + 1))
done

# Started with SIGHUP ignored: a hangup leaves it running; SIGTERM still ends it.
before=$failures
if start nohup --ignore-signal=HUP; then
  kill -HUP "$pid"
  ! ended 1 || fail "nohup: a hangup ended a program started with SIGHUP ignored (status $rc)"
  if [ -n "$pid" ]; then
    kill -TERM "$pid"
    if ended 10; then [ "$rc" = 0 ] || fail "nohup: exit status $rc after SIGTERM"; else fail "nohup: SIGTERM did not end it"; fi
  fi
else
  fail "nohup: the launcher was never shown"
fi
[ "$failures" = "$before" ] && passes=$((passes + 1))

echo "e2e end signals: $passes passed, $failures failed"
[ "$failures" = 0 ]
