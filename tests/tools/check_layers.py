#!/usr/bin/env python3
"""The source tree's layers: no file includes one of a layer above its own,
no Qt header reaches the Qt-free core, and only platform/ and the platform
loader know the display server: nothing else includes an X11, xcb or
Wayland header or asks which one runs. (That nothing outside the store
writes its state is the compiler's to refuse: see the store_write tests.)
Prints each offence; exit 1 if any.

usage: check_layers.py SRC_DIR
"""
import re
import sys
from pathlib import Path

# Lower numbers sit lower. formats/base/ (files, text, paths, console, trace,
# memory, translations) is the floor; the file readers of formats/ stand on
# it, and the platform's seams and backends on both (settings and Linux
# backends read through the formats).
RANKS = {"formats/base": 0, "formats": 1, "platform": 2, "model": 3, "store": 4, "summoning": 5, "views": 6,
         "window": 7, "app": 8}
QT_FREE = ("model/", "formats/", "store/", "summoning/")
# The loader decides the system once; the display probe asks before the toolkit starts.
KNOWS_SYSTEM = ("platform/", "app/PlatformLoader.", "app/DisplayProbe.")
SYSTEM_HEADER = re.compile(r"^(xcb/|X11/|wayland-|xkbcommon/)")
SYSTEM_QUESTION = re.compile(r"\bplatformName\s*\(|\bWAYLAND_(?:DISPLAY|SOCKET)\b|getenv\(\s*\"DISPLAY\"|"
                             r"QNativeInterface::QX11|QNativeInterface::QWayland|\bwayland::\w+\s*\(|\bx11::\w+\s*\(")
CORE_BLOCK = re.compile(r"(?:add_library|target_sources)\(tilora_core\b([^)]*)\)")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)
QT_HEADER = re.compile(r"^(Q[A-Z]\w*|Qt\w*/|q\w+\.h$)")


def layer(relative):
    if relative.startswith("formats/base/"):
        return "formats/base"
    return relative.split("/", 1)[0]


def core_sources(src):
    """The files of the Qt-free core library as src/CMakeLists.txt lists them,
    each with its header."""
    listed = set()
    for block in CORE_BLOCK.findall((src / "CMakeLists.txt").read_text(encoding="utf-8")):
        for word in block.split():
            if word.endswith(".cpp"):
                listed.add(word[:-4])
    return listed


def main():
    src = Path(sys.argv[1])
    core = core_sources(src)
    offences = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp", ".mm"):
            continue
        rel = path.relative_to(src).as_posix()
        own = layer(rel)
        if own not in RANKS:
            offences.append(f"{rel}: in no known layer")
            continue
        qt_free = (rel.startswith(QT_FREE) or (own == "platform" and rel.count("/") == 1)
                   or rel.rsplit(".", 1)[0] in core)
        text = path.read_text(encoding="utf-8", errors="replace")
        knows_system = rel.startswith(KNOWS_SYSTEM)
        if not knows_system:
            for asked in SYSTEM_QUESTION.findall(text):
                offences.append(f"{rel}: asks which display server runs ({asked.strip()}): the platform loader decides")
        for kind, name in INCLUDE.findall(text):
            if not knows_system and (SYSTEM_HEADER.match(name) or name.startswith(("platform/x11/", "platform/wayland/"))):
                offences.append(f"{rel}: includes {name}, a display server's header (reach it through a seam)")
            if kind == '"' and "/" in name and layer(name) in RANKS:
                if RANKS[layer(name)] > RANKS[own]:
                    offences.append(f"{rel}: includes {name}, a layer above {own}/")
                # A backend is reached through its seam, never by the seams or the core.
                if rel.count("/") == 1 and own == "platform" and name.startswith("platform/") and name.count("/") > 1:
                    offences.append(f"{rel}: a seam includes the backend {name}")
            if kind == "<" and qt_free and QT_HEADER.match(name):
                offences.append(f"{rel}: includes the Qt header <{name}> in the Qt-free core")
    for line in offences:
        print(line)
    return 1 if offences else 0


if __name__ == "__main__":
    sys.exit(main())
