#!/usr/bin/env bash
# The command line: --help and --version print and exit 0, an unknown option
# is one line on standard error and exit 2, a start without a reachable
# display is one line and exit 1 (not the toolkit's abort), and a picture
# still renders with no display at all. None of these touches the home folder
# except the picture run.
# usage: command_line.sh PATH_TO_TILORA
set -euo pipefail
program="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
home="$work/home"
mkdir -p "$home" && mkdir -m 700 "$work/runtime"

failures=0 passes=0
check() {  # DESCRIPTION CONDITION...
  local what=$1
  shift
  if "$@"; then passes=$((passes + 1)); else
    echo "FAIL: $what"
    echo "  stdout: $(head -c 400 "$work/out")"
    echo "  stderr: $(head -c 400 "$work/err")"
    failures=$((failures + 1))
  fi
}
run() {  # ARGS... : runs the program isolated, sets rc
  set +e
  env -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME="$home" XDG_RUNTIME_DIR="$work/runtime" "$program" "$@" \
    >"$work/out" 2>"$work/err"
  rc=$?
  set -e
}
lines() { wc -l <"$1"; }

run --help
check "--help exits 0" [ "$rc" = 0 ]
for word in --background --render-png --screen-size --help --version layout.json com.corvanta.Tilora.plist \
  XDG_DATA_HOME XDG_CONFIG_HOME "asks the running one to show"; do
  check "--help mentions $word" grep -qF -- "$word" "$work/out"
done
check "--help writes nothing on standard error" [ ! -s "$work/err" ]

run --version
check "--version exits 0" [ "$rc" = 0 ]
check "--version prints the version numbers" grep -qxE 'Tilora [0-9]+\.[0-9]+\.[0-9]+' "$work/out"

for bad in --bogus -x extra-argument; do
  run --background "$bad"
  check "$bad exits 2" [ "$rc" = 2 ]
  check "$bad: one line on standard error naming it" \
    bash -c "[ $(lines "$work/err") = 1 ] && grep -qF -- '$bad' '$work/err'"
  check "$bad: nothing on standard output" [ ! -s "$work/out" ]
done
run --render-png
check "--render-png without a file exits 2" [ "$rc" = 2 ]
check "nothing was written to the home folder" [ -z "$(ls -A "$home")" ]

# No display: DISPLAY unset, then pointing at a server that does not exist.
for display in "" ":93"; do
  set +e
  env -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u DISPLAY \
    ${display:+DISPLAY=$display} HOME="$home" XDG_RUNTIME_DIR="$work/runtime" "$program" >"$work/out" 2>"$work/err"
  rc=$?
  set -e
  check "no display (DISPLAY='$display') exits 1, not a signal (got $rc)" [ "$rc" = 1 ]
  check "no display (DISPLAY='$display'): one clear line" \
    bash -c "[ $(lines "$work/err") = 1 ] && grep -q 'cannot connect to a display' '$work/err'"
done

# A picture needs no display.
set +e
env -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u DISPLAY HOME="$home" \
  XDG_RUNTIME_DIR="$work/runtime" XDG_DATA_DIRS="$work/none" "$program" --render-png "$work/shot.png" \
  --screen-size 800x600 >"$work/out" 2>"$work/err"
rc=$?
set -e
check "--render-png without a display exits 0 (got $rc)" [ "$rc" = 0 ]
check "--render-png writes a PNG" bash -c "head -c 8 '$work/shot.png' | od -An -c | grep -q 'P   N   G'"

# The command is a small front that starts the launcher from libexec/tilora/:
# it needs none of the toolkit's libraries, and says so when the launcher is missing.
check "the command loads none of the toolkit's libraries" bash -c "! ldd '$program' | grep -qi 'qt6\|icu\|xcb'"
mkdir -p "$work/alone/bin"
cp "$program" "$work/alone/bin/tilora"
set +e
env -u DISPLAY HOME="$home" XDG_RUNTIME_DIR="$work/runtime" "$work/alone/bin/tilora" --version >"$work/out" 2>"$work/err"
rc=$?
set -e
check "without the launcher beside it: exit 1 (got $rc)" [ "$rc" = 1 ]
check "without the launcher beside it: one line naming what is missing" \
  bash -c "[ $(lines "$work/err") = 1 ] && grep -qF 'libexec/tilora/tilora' '$work/err'"

echo "e2e command line: $passes passed, $failures failed"
[ "$failures" = 0 ]
