# Headless sway for the Wayland runs (sourced). sway refuses to run as root:
# as root it runs as nobody, in a runtime folder of its own, and the programs
# reach its sockets by path.
#
# start_headless_sway DIR LOG [ENV-ARGS...]: starts sway on DIR/config (the
# caller writes it) with DIR as its home and runtime folder, its output in
# LOG; ENV-ARGS go to env first (-i PATH="$PATH" for a clean environment).
# Sets sway_pid, and as_compositor_user: the prefix that runs a program as
# sway's user (empty unless root).
# sway_ready: true once sway answers on its sockets; sets WAYLAND_DISPLAY and
# SWAYSOCK.
start_headless_sway() {
  local dir="$1" log="$2"
  shift 2
  as_compositor_user=()
  if [ "$(id -u)" = 0 ]; then
    chmod 711 "$(dirname "$dir")"
    chown -R 65534:65534 "$dir"
    as_compositor_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  fi
  env "$@" HOME="$dir" XDG_RUNTIME_DIR="$dir" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    "${as_compositor_user[@]}" sway --config "$dir/config" >"$log" 2>&1 &
  sway_pid=$!
  headless_sway_dir=$dir
}

sway_ready() {
  kill -0 "$sway_pid" 2>/dev/null || return 1
  WAYLAND_DISPLAY=$(find "$headless_sway_dir" -maxdepth 1 -type s -name 'wayland-*' | head -n 1)
  SWAYSOCK=$(find "$headless_sway_dir" -maxdepth 1 -type s -name 'sway-ipc.*.sock' | head -n 1)
  [ -n "$WAYLAND_DISPLAY" ] && [ -n "$SWAYSOCK" ] && swaymsg -s "$SWAYSOCK" -t get_outputs >/dev/null 2>&1
}
