#!/usr/bin/env bash
# Where a cold start's time goes: builds of the launcher started cold in turn
# (fresh home, the same 500 generated entries, a private Xvfb of 1920x1080, as
# show_latency.sh does), each with TILORA_TRACE=1 under the show probe. Prints,
# for each build, the median moment of every trace mark and of the first frame
# the probe saw, in ms from the spawn, and the difference to the first build.
# Builds are interleaved run by run, so that a busy machine weighs on each alike.
#
# usage: bench/cold_start_trace.sh [-n N] --probe PATH NAME=TILORA_PATH [NAME=TILORA_PATH...]
# TILORA_PATH is a bin/tilora with its libexec/tilora/tilora beside the bin folder.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

runs=10 probe=""
while (($#)); do
  case "$1" in
    -n) runs="$2"; shift 2 ;;
    --probe) probe="$2"; shift 2 ;;
    -h|--help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    -*) echo "cold_start_trace.sh: unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
[ -n "$probe" ] && [ -x "$probe" ] && (($#)) || { echo "cold_start_trace.sh: see --help" >&2; exit 2; }

work=$(mktemp -d)
xvfb_pid="" pid=""
cleanup() {
  [ -z "$pid" ] || kill "$pid" 2>/dev/null || true
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

names=()
for spec in "$@"; do
  name=${spec%%=*} path=${spec#*=}
  [[ "$name" =~ ^[A-Za-z0-9_-]+$ && -x "$path" ]] || { echo "cold_start_trace.sh: bad build '$spec'" >&2; exit 2; }
  mkdir -p "$work/$name/bin" "$work/$name/libexec/tilora"
  cp "$path" "$work/$name/bin/tilora"
  cp "$(dirname "$path")/../libexec/tilora/tilora" "$work/$name/libexec/tilora/tilora"
  names+=("$name")
done
cp "$probe" "$work/probe"
python3 "$here/../tests/fixtures/make_desktop_entries.py" "$work/share" 500
mkdir -p "$work/empty" "$work/traces"
mkdir -m 700 "$work/runtime"

source "$here/showing/x_session.sh"
start_xvfb 1920x1080
use_own_home

stop_tilora() {
  [ -n "$pid" ] || return 0
  kill "$pid" 2>/dev/null || true
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
  kill -0 "$pid" 2>/dev/null && kill -9 "$pid" 2>/dev/null || true
  pid=""
}

for run in $(seq "$runs"); do
  for name in "${names[@]}"; do
    stop_tilora
    rm -rf "$home" "$work/runtime"/*
    mkdir -p "$home"
    # The probe's frame list (SHOW_PROBE_TRACE) and the launcher's marks share standard error and the monotonic clock.
    line=$(SHOW_PROBE_TRACE=1 TILORA_TRACE=1 LC_ALL=ja_JP.UTF-8 "$work/probe" --area grid --child leave \
      spawn "$work/$name/bin/tilora" 2>"$work/traces/$name.$run") || true
    pid=$(sed -n 's/.* pid=\([0-9]*\).*/\1/p' <<<"$line")
    sleep 1.5  # the appearance, and what follows the first frame
  done
  echo "run $run of $runs done" >&2
done
stop_tilora
python3 "$here/showing/trace_summary.py" "$work/traces" "${names[@]}"
