# Sourced by the tests under Xvfb. start_xvfb WxH starts a private X server of
# that screen size for the test ($work must be its folder), notes its process
# in xvfb_pid for the test's clean-up, and exports DISPLAY. -noreset: a server
# that resets when its last client leaves can refuse a client that connects
# during the reset (xdotool's connection closes just before the program starts).
start_xvfb() {
  Xvfb -displayfd 3 -noreset -screen 0 "${1}x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.err" &
  xvfb_pid=$!
  local _
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
  if [ ! -s "$work/display" ]; then
    echo "FAIL: Xvfb did not start"
    cat "$work/xvfb.err"
    exit 1
  fi
  export DISPLAY=":$(head -n 1 "$work/display")"
}

# fixture_home PROGRAM: copies the program into $work, so that every start of
# the test runs the same build ($program), makes the fixture home in $home,
# an empty folder for the shared data ($work/empty) and a private runtime folder.
# copy_program COMMAND: the tilora command and the launcher it starts
# (libexec/tilora/ beside its bin folder) into $work; sets $program.
copy_program() {
  mkdir -p "$work/bin" "$work/libexec/tilora"
  cp "$1" "$work/bin/tilora"
  cp "$(dirname "$1")/../libexec/tilora/tilora" "$work/libexec/tilora/tilora"
  program="$work/bin/tilora"
}

fixture_home() {
  copy_program "$1"
  python3 "$(dirname "${BASH_SOURCE[0]}")/../fixtures/make_home.py" "$home" >/dev/null
  mkdir -p "$work/empty"
  mkdir -m 700 "$work/runtime"
}

# The usual clean-up: the program ($pid, if any), Xvfb, then the test's folder.
stop_program_and_xvfb() {
  [ -z "${pid:-}" ] || kill "$pid" 2>/dev/null || true
  [ -z "${xvfb_pid:-}" ] || kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}

# The usual way out: the reason, then the end of the program's standard error ($work/stderr).
fail() {
  echo "FAIL: $*"
  echo "--- standard error of the program:"
  tail -n 30 "$work/stderr" 2>/dev/null || true
  exit 1
}

# Milliseconds since the epoch, without starting a process.
now_ms() { local t=${EPOCHREALTIME//[.,]/}; echo $((t / 1000)); }
# wait_for SECONDS COMMAND...: true once COMMAND succeeds, false after SECONDS.
wait_for() {
  local deadline=$(($(now_ms) + $1 * 1000))
  shift
  until "$@"; do
    (($(now_ms) < deadline)) || return 1
    sleep 0.02
  done
}
# The launcher's window is on screen, or not.
shown() { [ -n "$(xdotool search --onlyvisible --name '^Tilora$' 2>/dev/null)" ]; }
hidden() { ! shown; }
