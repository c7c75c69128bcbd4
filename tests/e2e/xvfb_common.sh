# Sourced by the tests under Xvfb. start_xvfb WxH starts a private X server of
# that screen size for the test ($work must be its folder), notes its process
# in xvfb_pid for the test's clean-up, and exports DISPLAY.
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 "${1}x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.err" &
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
