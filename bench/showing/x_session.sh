# Sourced by the X11 probes: a private Xvfb and a home of the launcher's own
# over the generated entries in $work/share.

# start_xvfb WIDTHxHEIGHT: sets xvfb_pid and DISPLAY. A black root (-br): the
# launcher's backdrop, a blur of the screen darkened, is then black too, and so
# is a translucent window's empty pixel without a compositor.
start_xvfb() {
  Xvfb -displayfd 3 -noreset -screen 0 "${1}x24" -br -nolisten tcp 3>"$work/display" 2>"$work/xvfb.err" &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
  [ -s "$work/display" ] || { echo "Xvfb did not start:"; cat "$work/xvfb.err"; exit 1; }
  export DISPLAY=":$(head -n 1 "$work/display")"
}

# use_own_home: the launcher sees only the generated entries and $work/home.
use_own_home() {
  home="$work/home"
  export HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config" \
    XDG_DATA_DIRS="$work/share" XDG_CONFIG_DIRS="$work/empty" XDG_RUNTIME_DIR="$work/runtime" \
    QT_QPA_PLATFORM=xcb
  unset WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS DESKTOP_STARTUP_ID XDG_ACTIVATION_TOKEN SESSION_MANAGER
}
