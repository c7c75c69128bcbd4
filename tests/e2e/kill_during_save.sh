#!/usr/bin/env bash
# Kills the program (SIGKILL) at random moments of its start-up and save, over
# a home of 300 bundles and a hand-made arrangement. After every kill the
# layout file must decode and keep every placement; the next full start must
# leave no temporary copy beside it. Then the same with layout.json as a
# relative symbolic link into another folder: it stays a link and its target
# receives the saves. Most kills fall at random over the whole start-up; some
# are aimed at the save itself, once its temporary file appears. Kills that
# caught a save in progress (its temporary file left behind) are counted; a
# run that never caught one fails.
#
# KILL_SEED=N repeats a run's random delays.
set -euo pipefail
program="$1"
here=$(cd "$(dirname "$0")" && pwd)
root=$(mktemp -d)
pid=
trap '[ -z "$pid" ] || kill -KILL "$pid" 2>/dev/null || true; rm -rf "$root"' EXIT

seed=${KILL_SEED:-$$}
RANDOM=$seed
began=${EPOCHREALTIME//[.,]/}

home=$root/home
run=$root/run
mkdir -m 700 "$run"
# The interpreter itself, not a wrapper that may start slowly.
python=$(python3 -c 'import sys; print(sys.executable)')
"$python" "$here/../fixtures/make_home.py" "$home" 300
data=$home/.local/share/Tilora
layout=$data/layout.json
mkdir -p "$data"

# The hand-made arrangement, and the one check every kill must pass.
cat > "$root/layout.py" <<'PY'
import json, os, sys

def app(n):
    return os.path.join(APPS, f"App {n:04d}.app")

def item_app(n):
    return {"app": {"_0": app(n)}}

def item_folder(uuid, name, numbers):
    return {"folder": {"_0": {"id": uuid, "name": name, "apps": [app(n) for n in numbers]}}}

def item_gap(uuid):
    return {"gap": {"_0": uuid}}

command, path, APPS, count = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
# Not in name order; two folders, gaps (two in a row), a hidden application
# placed in the grid and one not placed, favourites out of order.
ARRANGEMENT = [
    item_app(212), item_app(7),
    item_folder("6B1F2C3D-1E2F-4A5B-8C9D-0A1B2C3D4E5F", "道具", [150, 31, 99]),
    item_gap("0F1E2D3C-4B5A-49C8-87D6-A5B4C3D2E1F0"),
    item_app(3), item_app(280),
    item_gap("11111111-2222-4333-8444-555555555555"),
    item_gap("AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE"),
    item_folder("C0FFEE00-1234-4567-89AB-CDEF01234567", "遊び", [44, 45]),
    item_app(120),
]
HIDDEN = sorted([app(3), app(260)])
FAVORITES = [app(280), app(150), app(7)]
placed = {212, 7, 150, 31, 99, 3, 280, 44, 45, 120}
# What reconciling adds: every other bundle, in name order, after the arrangement.
REST = [item_app(n) for n in range(count) if n not in placed]

def fail(message):
    print(f"FAIL: {path}: {message}")
    sys.exit(1)

if command == "write":
    text = json.dumps({"items": ARRANGEMENT, "hidden": HIDDEN, "favorites": FAVORITES},
                      ensure_ascii=False, indent=2, separators=(",", " : "))
    with open(path, "w", encoding="utf-8") as f:
        f.write(text.replace("/", "\\/") + "\n")
elif command == "check":
    try:
        with open(path, encoding="utf-8") as f:
            layout = json.load(f)
    except (OSError, ValueError) as e:
        fail(f"not readable as JSON: {e}")
    items = layout.get("items")
    if not isinstance(items, list):
        fail("no items")
    head, tail = items[:len(ARRANGEMENT)], items[len(ARRANGEMENT):]
    for i, (want, got) in enumerate(zip(ARRANGEMENT, head + [None] * len(ARRANGEMENT))):
        if want != got:
            fail(f"placement {i} changed: expected {want}, found {got}")
    # Applications found outside the fixture (a system's /Applications) may
    # follow too, but nothing else.
    ours = [i for i in tail if list(i) == ["app"] and os.path.dirname(i["app"]["_0"]) == APPS]
    foreign = [i for i in tail if i not in ours]
    if any(list(i) != ["app"] for i in foreign):
        fail(f"after the arrangement, not an application: {[i for i in foreign if list(i) != ['app']][:3]}")
    if tail and ours != REST:
        fail(f"after the arrangement: {len(ours)} fixture bundles, expected the {len(REST)} other ones in name order")
    if layout.get("hidden") != HIDDEN:
        fail(f"hidden changed: {layout.get('hidden')}")
    if layout.get("favorites") != FAVORITES:
        fail(f"favourites changed: {layout.get('favorites')}")
    print("reconciled" if tail else "hand-made")
PY
arrangement() { "$python" -S "$root/layout.py" "$1" "$2" "$home/Applications" 300; }

start() {
  # The system's desktop entries are left out of the scan.
  env -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME="$home" XDG_RUNTIME_DIR="$run" XDG_DATA_DIRS="$root/no-data" \
    QT_QPA_PLATFORM=offscreen \
    "$program" --background &
  pid=$!
}
stop() {  # signal
  kill "-$1" "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=
}
fail() { echo "FAIL: $*"; exit 1; }
# Whether the started program still runs: an ended child stays a zombie,
# which kill -0 still reaches, until it is waited for.
alive() {
  local stat
  read -r stat < "/proc/$pid/stat" 2>/dev/null || return 1
  stat=${stat##*) }
  [ "${stat%% *}" != Z ]
}
now_us() { now=${EPOCHREALTIME//[.,]/}; }
# Pauses without starting a process: a read that times out on a pipe no one writes.
exec {idle}<> <(:)
pause_us() {
  local seconds
  printf -v seconds '%d.%06d' $(($1 / 1000000)) $(($1 % 1000000))
  read -t "$seconds" -u "$idle" || true
}
# Random numbers come from the shell's own generator, never in a subshell,
# so that KILL_SEED repeats a run.
random_below() { r=$(((RANDOM * 32768 + RANDOM) % $1)); }

# Where the saves land; their temporary copies are ".<name>.XXXXXX" beside it.
# Globs, unlike command substitutions, start no process: polling stays cheap.
shopt -s nullglob
save_file=$layout
temporaries() { temps=("${save_file%/*}/.${save_file##*/}".??????); }
leftovers() {
  temporaries
  left=("${temps[@]}" "$home"/.config/.com.corvanta.Tilora.plist.??????)
  # Through a link, none may be made beside the link either.
  if [ "$save_file" != "$layout" ]; then left+=("$data"/.layout.json.??????); fi
}
# A start writes the layout only when its bytes differ from the file's: the
# same arrangement, written compactly, makes every start save it again.
compact() {
  "$python" -S -c 'import json, sys
with open(sys.argv[1]) as f: layout = json.load(f)
with open(sys.argv[1], "w") as f: json.dump(layout, f, separators=(",", ":"))' "$save_file"
}
# The layout file was replaced since the stamp was made just before a start.
stamp() { : > "$root/stamp"; pause_us 20000; }
saved() { [ "$save_file" -nt "$root/stamp" ]; }

# Times from start to a finished save (µs), measured by full starts.
save_times=()
# One start run until its save has replaced the file, then SIGTERM. Records
# the time that took; the file must be the reconciled arrangement and no
# temporary file may remain, whatever earlier kills left.
full_start() {
  local before t0
  compact
  before=$(stat -L -c %i "$save_file")
  stamp
  now_us; t0=$now
  start
  until saved; do
    pause_us 1000
    now_us
    ((now - t0 < 20000000)) || fail "no save within 20 s of a start"
    alive || fail "the program ended before saving"
    [ "$save_file" = "$layout" ] || [ -L "$layout" ] || fail "a start replaced the link at layout.json"
  done
  now_us
  save_times+=($((now - t0)))
  if ((${#save_times[@]} > 6)); then save_times=("${save_times[@]:1}"); fi
  stop TERM
  [ "$(stat -L -c %i "$save_file")" != "$before" ] || fail "the layout file was written in place, not replaced"
  if [ ! -e "$root/reconciled" ]; then
    state=$(arrangement check "$save_file") || fail "after a full start: $state"
    [ "$state" = reconciled ] || fail "a full start did not reconcile the arrangement"
    cp "$save_file" "$root/reconciled"
  fi
  # The same arrangement and bundles give the same bytes every time.
  if ! cmp -s "$save_file" "$root/reconciled"; then
    state=$(arrangement check "$save_file") || fail "after a full start: $state"
    fail "after a full start the file differs from the first reconciled one"
  fi
  leftovers
  ((${#left[@]} == 0)) || fail "temporary files remain after a full start: ${left[*]}"
}

# Where the kills landed.
before_save=0 during_save=0 after_save=0 rounds=0 aimed_hits=0 spread_hits=0
# One start killed at a moment kind chose (spread: delay µs after the start;
# aimed: delay µs after its save's temporary file appeared), then checked.
kill_round() {  # kind delay
  local before t0 t1 state
  compact
  before=$(stat -L -c %i "$save_file")
  [ "$1" = spread ] || stamp
  now_us; t0=$now
  start
  if [ "$1" = spread ]; then
    pause_us "$2"
  else
    # Spin on the folder (no pause: the temporary file lives a few milliseconds).
    temporaries
    until ((${#temps[@]})) || saved; do
      now_us
      ((now - t0 < 20000000)) || fail "no save within 20 s of a start"
      alive || fail "the program ended before saving"
      temporaries
    done
    now_us; t1=$((now + $2))
    while ((now < t1)); do now_us; done
  fi
  now_us; t1=$now
  stop KILL
  rounds=$((rounds + 1))
  temporaries
  if ((${#temps[@]})); then
    during_save=$((during_save + 1)); landed=during
    if [ "$1" = spread ]; then spread_hits=$((spread_hits + 1)); else aimed_hits=$((aimed_hits + 1)); fi
  elif [ "$(stat -L -c %i "$save_file" 2>/dev/null)" = "$before" ]; then
    before_save=$((before_save + 1)); landed=before
  else
    after_save=$((after_save + 1)); landed=after
  fi
  echo "kill $rounds ($1): $(((t1 - t0) / 1000)) ms after the start, $landed the save"
  [ -e "$save_file" ] || fail "kill $rounds: the layout file is gone"
  state=$(arrangement check "$save_file") || fail "kill $rounds ($landed the save): $state"
  if [ "$save_file" != "$layout" ]; then
    [ -L "$layout" ] && [ "$(readlink "$layout")" = "$link_target" ] ||
      fail "kill $rounds: layout.json is no longer the link to $link_target"
  fi
}

# A phase of kills: two in three spread from the start to a little past the
# slowest save seen, one in three aimed at the save. Every third starts from
# the hand-made file again, so that the save changes the file rather than
# rewriting it the same. A full start follows every kill that left a
# temporary file, and every fourth kill anyway (to keep the times current).
phase() {  # count
  local i m t
  for ((i = 0; i < $1; i++)); do
    if ((i % 3 == 0)); then arrangement write "$save_file"; fi
    if ((i % 3 == 2)); then
      random_below 4000
      kill_round aimed "$r"
    else
      m=0
      for t in "${save_times[@]}"; do
        if ((t > m)); then m=$t; fi
      done
      random_below $((m * 11 / 10 + 1))
      kill_round spread "$r"
    fi
    if [ "$landed" = during ] || ((i % 4 == 3)); then full_start; fi
  done
  full_start
}

# The arrangement as a plain file; the first start adds the other bundles.
arrangement write "$layout"
[ "$(arrangement check "$layout")" = hand-made ] || fail "the written arrangement does not pass its own check"
for _ in 1 2 3; do full_start; done
echo "saves done ${save_times[*]} µs after a start (seed $seed)"
phase 42

# The layout file as a relative link into another folder (a dotfiles setup).
mkdir -p "$root/dotfiles"
link_target=../../../../dotfiles/tilora-layout.json
mv "$layout" "$root/dotfiles/tilora-layout.json"
ln -s "$link_target" "$layout"
save_file=$root/dotfiles/tilora-layout.json
arrangement write "$save_file"
full_start
[ -L "$layout" ] && [ "$(readlink "$layout")" = "$link_target" ] || fail "a full start replaced the link"
phase 15

# Without one kill inside a save only the easy moments were tested: aim at
# more saves, within a bound, before giving up.
extra=0
while ((during_save == 0 && extra < 20)); do
  arrangement write "$save_file"
  random_below 4000
  kill_round aimed "$r"
  full_start
  extra=$((extra + 1))
done

[ -L "$layout" ] && [ "$(readlink "$layout")" = "$link_target" ] || fail "layout.json is no longer the link"
stray=("$data"/layout.json.unreadable-* "$save_file".unreadable-*)
((${#stray[@]} == 0)) || fail "a layout file was set aside as unreadable: ${stray[*]}"
now_us
echo "kills: $rounds ($before_save before the save, $during_save during it with its temporary file present" \
  "[$spread_hits of them spread, $aimed_hits aimed], $after_save after it)"
echo "run time $(((now - began) / 1000)) ms, seed $seed"
((during_save > 0)) || fail "no kill landed while a save was in progress"
echo "e2e kill during save: $rounds kills, all checks passed"
