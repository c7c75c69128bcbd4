#!/usr/bin/env bash
# The launcher as a screen reader finds it, through the real accessibility bus:
# Xvfb, a private session bus, at-spi2-core's bus and registry, and a reader
# (python3-gi with Atspi) that only reads the tree, listens to its events and
# sends keys. A fixture home with a folder placed first and one favourite:
# the window named Tilora holds the search field, the star and the sort button
# with their states, the first page as a table of 7 columns, every tile a cell
# named by its title at its row and column (and an empty cell where no tile is,
# the launcher still running), the folder with its item count; the arrows send focus events naming the tile
# reached; the "press" action on a tile starts its application; the Menu key
# opens the tile's menu.
# usage: xvfb_accessibility.sh PATH_TO_TILORA
set -euo pipefail
source "$(dirname "$0")/xvfb_common.sh"

work=$(mktemp -d)
home="$work/home"
xvfb_pid="" pid=""
trap stop_program_and_xvfb EXIT

# The system's interpreter: the one that has the GObject bindings.
python=/usr/bin/python3
"$python" -c 'import gi; gi.require_version("Atspi", "2.0")' 2>/dev/null ||
  { echo "FAIL: python3-gi and gir1.2-atspi-2.0 are needed"; exit 1; }
launcher=/usr/libexec/at-spi-bus-launcher
[ -x "$launcher" ] || { echo "FAIL: at-spi2-core is needed"; exit 1; }

fixture_home "$1"
apps="$home/Applications"
mkdir -p "$home/.local/share/Tilora"
cat >"$home/.local/share/Tilora/layout.json" <<JSON
{"items":[{"folder":{"_0":{"id":"6B1F2C3D-1E2F-4A5B-8C9D-0A1B2C3D4E5F","name":"道具",
  "apps":["$apps/メモ.app","$apps/カレンダー.app"]}}},
  {"app":{"_0":"$apps/ターミナル.app"}},{"app":{"_0":"$apps/計算機.app"}}],
 "hidden":[],"favorites":["$apps/計算機.app"]}
JSON

start_xvfb 1440x900

# Everything below runs inside its own session bus, ended with the test.
cat >"$work/session.sh" <<'SH'
set -euo pipefail
source "$COMMON"
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true; wait' EXIT
"$LAUNCHER" --launch-immediately 2>"$work/atspi.err" &
pids+=($!)
env -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME="$home" XDG_RUNTIME_DIR="$work/runtime" \
  XDG_DATA_DIRS="$work/empty" LC_ALL=ja_JP.UTF-8 QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
  "$program" 2>"$work/stderr" &
pids+=($!)
wait_for 20 shown || fail "the launcher did not show"
"$PYTHON" "$work/reader.py" || fail "the accessible tree"
SH

cat >"$work/reader.py" <<'PY'
import os, subprocess, sys, time, warnings
import gi
gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib

warnings.simplefilter("ignore", DeprecationWarning)  # the action names' accessor, renamed in newer releases

HOME = os.environ["home"]
APPS = sorted(n[:-4] for n in os.listdir(os.path.join(HOME, "Applications")))
failures = []

def check(ok, what):
    print(("PASS " if ok else "FAIL ") + what)
    if not ok:
        failures.append(what)
    return ok

def children(a):
    return [c for c in (a.get_child_at_index(i) for i in range(a.get_child_count())) if c]

def walk(a):
    yield a
    for c in children(a):
        yield from walk(c)

def states(a):
    s = a.get_state_set()
    return {t.value_nick for t in (Atspi.StateType(i) for i in range(Atspi.StateType.LAST_DEFINED)) if s.contains(t)}

def find(root, role, name):
    return next((a for a in walk(root) if a.get_role_name() == role and a.get_name() == name), None)

def pump_until(seconds, done):
    context = GLib.MainContext.default()
    deadline = time.time() + seconds
    while time.time() < deadline:
        while context.iteration(False):
            pass
        if done():
            return True
        time.sleep(0.02)
    return False

def application():
    desktop = Atspi.get_desktop(0)
    return next((a for a in children(desktop) if a.get_name() == "Tilora"), None)

def window():
    app = application()
    return next((w for w in children(app) if w.get_name() == "Tilora"), None) if app else None

def page_tiles():
    w = window()
    page = next((c for c in children(w) if c.get_role_name() == "table" and c.get_name().startswith("ページ 1")), None) if w else None
    return children(page) if page else []

# The tree: the window alone at the application's top, every part inside it.
pump_until(20, lambda: len(page_tiles()) > 0)
app, win = application(), window()
if not check(win is not None, "the application has a window named Tilora"):
    sys.exit(1)
check([c.get_name() for c in children(app)] == ["Tilora"], "the window is the application's only top-level part")
field = find(win, "text", "検索")
check(field is not None and field.get_parent().get_name() == "Tilora", "the search field is inside the window")
check(field is not None and "editable" in states(field), f"the search field is editable: {field and sorted(states(field))}")

tiles = page_tiles()
names = [t.get_name() for t in tiles]
expected = sorted([n for n in APPS if n not in ("メモ", "カレンダー")] + ["道具"])
check(names[:3] == ["道具", "ターミナル", "計算機"], f"the page starts with the folder and the placed tiles: {names[:3]}")
if not check(sorted(names) == expected, f"every tile of the page is named by its title ({len(names)} of {len(expected)})"):
    sys.exit(1)
check(all(t.get_role_name() == "table cell" for t in tiles), "the tiles are table cells")
check(tiles[0].get_description() == "フォルダ、2項目", f"the folder with its item count: {tiles[0].get_description()!r}")
check(tiles[2].get_description() == "アプリケーション、お気に入り", f"the favourite: {tiles[2].get_description()!r}")
# The page is a table of the grid's rows and columns: a reader asks it where a
# tile is (Qt's bridge has no cell interface of its own) and which tile is where.
page = tiles[0].get_parent()
check("Table" in page.get_interfaces(), f"the page has the table interface: {page.get_interfaces()}")
rows, columns = (len(tiles) + 6) // 7, 7
check((page.get_n_rows(), page.get_n_columns()) == (rows, columns),
      f"the page has {rows} rows of {columns}: {page.get_n_rows()} × {page.get_n_columns()}")
places = [(page.get_row_at_index(t.get_index_in_parent()), page.get_column_at_index(t.get_index_in_parent())) for t in tiles]
check(places == [(i // 7, i % 7) for i in range(len(tiles))], f"every tile answers its row and column: {places[:10]}")
at = [page.get_accessible_at(i // 7, i % 7) for i in range(len(tiles))]
check([a.get_name() if a else None for a in at] == names, "the tile at (row, column) is the one there")
extents_at = page.get_row_column_extents_at_index(9)
check(list(extents_at)[:5] == [True, 1, 2, 1, 1], f"the tenth tile: row 2, column 3, one cell: {extents_at}")
# Where no tile is, past the last tile of the short last row and off the table,
# the bridge still asks the cell there; answered as an empty cell, the launcher
# still running (a missing cell there is a crash).
short = (rows - 1, len(tiles) % 7) if len(tiles) % 7 else (rows, 0)
def ask(row, column):
    try:
        return (page.get_column_extent_at(row, column), page.get_row_extent_at(row, column),
                page.is_selected(row, column), list(page.get_row_column_extents_at_index(row * columns + column))[0])
    except GLib.Error as e:
        return e.message
answers = {place: ask(*place) for place in (short, (99, 99), (-1, -1))}
check(all(a == (1, 1, False, True) for a in answers.values()), f"the extents where no tile is are one cell: {answers}")
alive = application() is not None and len(page_tiles()) == len(tiles)
if not check(alive, "the launcher still runs after being asked where no tile is"):
    sys.exit(1)
extents = tiles[1].get_extents(Atspi.CoordType.SCREEN)
check(extents.width > 0 and 0 <= extents.x < 1440 and 110 <= extents.y < 900, "a tile's bounds lie on the grid")

star = find(win, "check box", "お気に入りだけを表示")
sort = find(win, "push button", "並び順を変える")
check(star is not None and "checked" not in states(star), "the star, not checked")
check(sort is not None and sort.get_description() == "オリジナル", f"the sort button with its order: {sort and sort.get_description()!r}")

def action(a, name):
    for i in range(a.get_n_actions()):
        if a.get_action_name(i) == name:
            return i
    return -1

# The star's toggle, through the bus: checked, and the grid shows the favourite alone.
star.do_action(action(star, "Toggle"))
check(pump_until(5, lambda: "checked" in states(star) and [t.get_name() for t in page_tiles()] == ["計算機"]),
      "toggling the star checks it and leaves the favourite alone on the page")
star.do_action(action(star, "Toggle"))
check(pump_until(5, lambda: "checked" not in states(star) and len(page_tiles()) == len(expected)),
      "toggling it again shows every tile")

# Focus events as the keyboard moves: Tab to the star, the sort button, the grid; then the arrows.
focused = []
def on_focus(event):
    if event.detail1 == 1 and event.source is not None:
        focused.append(event.source.get_name())
listener = Atspi.EventListener.new(on_focus)
listener.register("object:state-changed:focused")
# Announcements: notifications shown, by their text.
announced = []
def on_shown(event):
    if event.detail1 == 1 and event.source is not None and event.source.get_role_name() == "notification":
        announced.append(event.source.get_name())
shown_listener = Atspi.EventListener.new(on_shown)
shown_listener.register("object:state-changed:showing")
for keys, name in ((["Tab"], "お気に入りだけを表示"), (["Tab"], "並び順を変える"), (["Tab"], "道具"),
                   (["Right"], "ターミナル"), (["Right"], "計算機"), (["Down"], names[9]), (["Left"], names[8])):
    focused.clear()
    subprocess.run(["xdotool", "key"] + keys, check=True)
    check(pump_until(5, lambda: name in focused), f"{keys[0]} sends a focus event naming {name}: {focused}")
tile = find(win, "table cell", names[8])
check("focused" in states(tile), f"{names[8]} is focused in the tree")

# The Menu key: the ringed tile's menu, a new window on screen.
def menus():
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--class", "tilora"], capture_output=True, text=True).stdout
    return len(out.split())
before = menus()
subprocess.run(["xdotool", "key", "Menu"], check=True)
check(pump_until(5, lambda: menus() > before), "the Menu key opens the tile's menu")
subprocess.run(["xdotool", "key", "Escape"], check=True)
check(pump_until(5, lambda: menus() == before), "Escape closes it")

# The folder's press opens it: a dialog named by the folder, with its name field
# and the list of its items (their positions count only items).
folder = find(win, "table cell", "道具")
folder.do_action(action(folder, "Press"))
dialog = None
def folder_open():
    global dialog
    dialog = find(window(), "dialog", "道具")
    return dialog is not None and len(children(dialog)) == 2
if check(pump_until(5, folder_open), "pressing the folder opens a dialog named 道具 with two parts"):
    parts = [(c.get_role_name(), c.get_name()) for c in children(dialog)]
    check(parts == [("text", "フォルダ名"), ("table", "道具")], f"the folder's name field and list: {parts}")
    items = [(c.get_role_name(), c.get_name(), c.get_index_in_parent()) for c in children(children(dialog)[1])]
    check(items == [("table cell", "メモ", 0), ("table cell", "カレンダー", 1)], f"the folder's items: {items}")
subprocess.run(["xdotool", "key", "Escape"], check=True)
check(pump_until(5, lambda: find(window(), "dialog", "道具") is None), "Escape closes the folder")

# Typed into the search field, the highlighted result is announced with the count, the
# focus left in the field; erased, the page is back.
subprocess.run(["xdotool", "key", "Tab"], check=True)
announced.clear()
subprocess.run(["xdotool", "type", "--delay", "30", "keisanki"], check=True)
check(pump_until(5, lambda: "計算機、1件中1件目" in announced), f"the highlighted result is announced: {announced}")
subprocess.run(["xdotool", "key", "--repeat", "8", "--delay", "30", "BackSpace"], check=True)
check(pump_until(5, lambda: len(page_tiles()) == len(expected)), "erasing the query brings the page back")

# The order changed by keys alone: Tab to the sort button, Return opens its
# menu, Down and Return choose the next order; the button tells the new one.
subprocess.run(["xdotool", "key", "Tab", "Tab"], check=True)
check(pump_until(5, lambda: "focused" in states(sort)), "Tab twice from the search field reaches the sort button")
before = menus()
subprocess.run(["xdotool", "key", "Return"], check=True)
check(pump_until(5, lambda: menus() > before), "Return on the sort button opens its menu")
subprocess.run(["xdotool", "key", "--delay", "100", "Down", "Down", "Return"], check=True)
check(pump_until(5, lambda: sort.get_description() not in ("", "オリジナル")),
      f"choosing from the menu changes the order the button tells: {sort.get_description()!r}")
check(pump_until(5, lambda: [t.get_name() for t in page_tiles()][:1] != ["道具"]),
      f"the page follows the new order: {[t.get_name() for t in page_tiles()][:3]}")

# The press action on a tile starts its application.
target = find(win, "table cell", "ターミナル")
marker = os.path.join(HOME, "launched", "ターミナル.app")
target.do_action(action(target, "Press"))
check(pump_until(10, lambda: os.path.exists(marker)), "the press action on ターミナル starts it")

sys.exit(1 if failures else 0)
PY

export COMMON="$(cd "$(dirname "$0")" && pwd)/xvfb_common.sh" LAUNCHER="$launcher" PYTHON="$python" work home program
dbus-run-session -- bash "$work/session.sh" 2> >(grep -v -e 'fd limit' -e '^dbus-daemon' -e 'SpiRegistry' >&2)
