#!/usr/bin/env python3
"""The summary of bench/show_latency.sh: medians and p90s of each path, the
ratios to the floors with their targets, the runs whose floor F was off by
more than 3x its median, memory and idle CPU. Exit status 1 when a figure is
missing from any run.

RESULTS has one line a probe run: PATH RUN name=value..., as the probe
printed it; any other line is a problem the script noted. The readers of
these lines serve bench/wl_show_latency.sh's summary too.
"""
import argparse
import statistics
import sys

PATHS = [("F", "F: X client floor"), ("Q", "Q: Qt Widgets floor"), ("hotkey", "Tilora hot key"),
         ("second", "Tilora second start"), ("cold", "Tilora cold start")]
FIGURES = ("mapped_ms", "first_ms", "settled_ms")
RATIOS = (("hotkey", "F", "hot key / F", 3), ("second", "F", "second start / F", 4), ("cold", "Q", "cold start / Q", 1.5))


def read_results(lines):
    """{path: {run: {name: value}}}, and the lines that are not probe runs."""
    rows, other = {}, []
    for line in lines:
        words = line.split()
        if len(words) < 3 or not words[1].isdigit() or "=" not in words[2]:
            if line.strip():
                other.append(line.strip())
            continue
        rows.setdefault(words[0], {})[int(words[1])] = dict(w.split("=", 1) for w in words[2:] if "=" in w)
    return rows, other


def values(rows, path, name):
    out = []
    for _, fields in sorted(rows.get(path, {}).items()):
        try:
            out.append(float(fields[name]))
        except (KeyError, ValueError):
            pass
    return out


def p90(v):
    s = sorted(v)
    return s[max(0, -(-9 * len(s) // 10) - 1)]  # nearest rank


def floor_outliers(rows, path="F"):
    """The floor's median first frame, and the runs more than 3x above or below it."""
    first = {run: float(f["first_ms"]) for run, f in rows.get(path, {}).items() if f.get("first_ms", "none") != "none"}
    if not first:
        return None, []
    m = statistics.median(first.values())
    return m, [(run, v) for run, v in sorted(first.items()) if v > 3 * m or v < m / 3]


def summarize(rows, other, a):
    """The lines to print, and what is missing."""
    out, missing = [], []
    fmt = lambda v: f"{v:7.1f}" if v is not None else "   none"
    out.append(f"Summoning to first frame: {a.runs} runs, Xvfb 1920x1080, {a.entries} desktop entries ({a.tilora})")
    out.append(f"1-minute load average {a.load_before} before, {a.load_after} after")
    out.append("ms from the trigger; median and p90 of each")
    out.append(f"{'path':22} {'mapped':>7} {'p90':>7}  {'first frame':>11} {'p90':>7}  {'settled':>7} {'p90':>7}")
    medians = {}
    for key, name in PATHS:
        cells = []
        for figure in FIGURES:
            v = values(rows, key, figure)
            if len(v) < a.runs:
                missing.append(f"{name}: {figure} in {a.runs - len(v)} of {a.runs} runs")
            medians[(key, figure)] = statistics.median(v) if v else None
            cells.append(fmt(medians[(key, figure)]) + " " + fmt(p90(v) if v else None))
        out.append(f"{name:22} {cells[0]}  {cells[1]:>19}  {cells[2]}")

    out.append("first frame showing the grid, as a ratio of the same runs' floor (medians):")
    for key, floor, name, target in RATIOS:
        x, y = medians[(key, "first_ms")], medians[(floor, "first_ms")]
        if x is None or not y:
            out.append(f"  {name:18} none")
            continue
        r = x / y
        out.append(f"  {name:18} {r:6.2f}   target <= {target:g}: {'met' if r <= target else 'not met'}")

    m, off = floor_outliers(rows)
    if m is not None:
        listed = ", ".join(f"run {run} ({v:.1f} ms)" for run, v in off) or "none"
        out.append(f"floor F off by more than 3x its median ({m:.1f} ms): {listed}")

    for key, name in (("second", "second start"), ("cold", "cold start")):
        for run, f in sorted(rows.get(key, {}).items()):
            # A second start exits 0 once it has handed over; a cold start keeps running.
            if "exit" in f and (key == "cold" or f["exit"] != "0"):
                missing.append(f"{name} run {run}: the process ended with {f['exit']}")
    rss = values(rows, "second", "maxrss_kb")
    if rss:
        out.append(f"second-start process, maximum resident size: median {statistics.median(rss) / 1024:.1f} MB")
    else:
        missing.append("second-start maximum resident size")
    mb = lambda kb: f"{int(kb) / 1024:.1f} MB" if kb.isdigit() else "none"
    out.append(f"running instance, every page shown ({a.pages} pages): VmRSS {mb(a.rss_paged)}; "
               f"hidden again: {mb(a.rss_hidden)}")
    out.append(f"hidden and idle over {a.idle_seconds} s: CPU time {a.idle_ms} ms "
               f"(counted in ticks of {1000 / a.hz:g} ms)")
    for value, what in ((a.pages, "pages"), (a.rss_paged, "resident memory"), (a.idle_ms, "idle CPU time")):
        if value == "none":
            missing.append(what)
    missing.extend(other)
    out.append("missing: " + ("; ".join(missing) if missing else "none"))
    return out, missing


def arguments(argv):
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("results")
    p.add_argument("--runs", type=int, required=True)
    p.add_argument("--entries", default="?")
    p.add_argument("--tilora", default="?")
    p.add_argument("--load-before", default="?")
    p.add_argument("--load-after", default="?")
    p.add_argument("--pages", default="none")
    p.add_argument("--rss-paged", default="none")
    p.add_argument("--rss-hidden", default="none")
    p.add_argument("--idle-seconds", default="?")
    p.add_argument("--idle-ms", default="none")
    p.add_argument("--hz", type=int, default=100)
    return p.parse_args(argv)


def main(argv):
    a = arguments(argv)
    with open(a.results, encoding="utf-8") as f:
        rows, other = read_results(f)
    lines, missing = summarize(rows, other, a)
    print("\n".join(lines))
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
