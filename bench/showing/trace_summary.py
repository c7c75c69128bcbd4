"""Medians of a cold start's trace marks, in ms from the spawn, per build.

usage: trace_summary.py FOLDER NAME...   FOLDER holds NAME.RUN files: the
probe's frame list and the launcher's trace lines, on one monotonic clock.
Exit status 1 when a run lacks the launcher's marks or the probe's first frame.
"""
import collections
import re
import statistics
import sys
from pathlib import Path

TRIGGER = re.compile(r"trigger at ([\d.]+) ms")
MARK = re.compile(r"trace ([\d.]+) (.+)")
FRAME = re.compile(r"frame 0: ([\d.]+) ms")


def read_run(text):
    """The first moment of every mark and of the first frame, from the spawn; None without a trigger."""
    trigger = next((float(m.group(1)) for m in map(TRIGGER.search, text.splitlines()) if m), None)
    if trigger is None:
        return None
    moments = {}
    for line in text.splitlines():
        if m := MARK.match(line):
            moments.setdefault(m.group(2), float(m.group(1)) - trigger)
        elif m := FRAME.match(line):
            moments.setdefault("first frame (probe)", float(m.group(1)))
    return moments


def main(argv):
    folder, names = Path(argv[1]), argv[2:]
    moments = {name: collections.defaultdict(list) for name in names}
    order = []
    runs = collections.Counter()
    for name in names:
        for path in sorted(folder.glob(f"{name}.*")):
            run = read_run(path.read_text(errors="replace"))
            if run is None:
                continue
            runs[name] += 1
            for mark, ms in sorted(run.items(), key=lambda item: item[1]):
                moments[name][mark].append(ms)
                if mark not in order:
                    order.append(mark)
    print("runs: " + ", ".join(f"{name} {runs[name]}" for name in names))
    print(f"{'mark (median ms from spawn)':34}" + "".join(f"{name:>10}" for name in names) +
          ("   diff" if len(names) > 1 else ""))
    for mark in order:
        values = [statistics.median(moments[n][mark]) if moments[n][mark] else None for n in names]
        cells = "".join(f"{v:10.1f}" if v is not None else f"{'-':>10}" for v in values)
        diff = f"{values[-1] - values[0]:+7.1f}" if len(names) > 1 and None not in (values[0], values[-1]) else ""
        print(f"{mark[:34]:34}{cells}{diff}")
    # Every build ran, traced its start and showed a frame in every run.
    needed = ("main", "first frame (probe)")
    return 0 if all(runs[n] and all(len(moments[n][m]) == runs[n] for m in needed) for n in names) else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
