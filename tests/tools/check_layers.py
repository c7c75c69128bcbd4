#!/usr/bin/env python3
"""The source tree's layers: no file includes one of a layer above its own,
and no Qt header reaches the Qt-free core. (That nothing outside the store
writes its state is the compiler's to refuse: see the store_write tests.)
Prints each offence; exit 1 if any.

usage: check_layers.py SRC_DIR
"""
import re
import sys
from pathlib import Path

# Lower numbers sit lower. platform/ (seams and backends) and formats/ (file
# formats) share the bottom: readers use the platform's files and text, the
# platform's settings and Linux backends read through the formats.
RANKS = {"platform": 0, "formats": 0, "model": 1, "store": 2, "summoning": 3, "views": 4, "window": 5, "app": 6}
QT_FREE = ("model/", "formats/", "store/", "summoning/", "platform/linux/")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)
QT_HEADER = re.compile(r"^(Q[A-Z]\w*|Qt\w*/|q\w+\.h$)")


def layer(relative):
    return relative.split("/", 1)[0]


def main():
    src = Path(sys.argv[1])
    offences = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp", ".mm"):
            continue
        rel = path.relative_to(src).as_posix()
        own = layer(rel)
        if own not in RANKS:
            offences.append(f"{rel}: in no known layer")
            continue
        qt_free = rel.startswith(QT_FREE) or (own == "platform" and rel.count("/") == 1)
        text = path.read_text(encoding="utf-8", errors="replace")
        for kind, name in INCLUDE.findall(text):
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
