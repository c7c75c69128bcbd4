#!/usr/bin/env python3
"""The summary of the summoning runs: a floor run far from its median is
listed, and a figure missing from any run fails the summary."""
import os
import sys
import unittest
from types import SimpleNamespace

sys.dont_write_bytecode = True  # nothing written beside the sources
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import show_summary  # noqa: E402

FACTS = dict(runs=5, entries=500, tilora="tilora", load_before="1.0", load_after="1.0", pages="15",
             rss_paged="81920", rss_hidden="81920", idle_seconds=10, idle_ms="0", hz=100)


def results(f_first, hotkey_first="30.0", second_exit="0"):
    lines = []
    for run, f in enumerate(f_first, 1):
        lines.append(f"F {run} mapped_ms=5.0 first_ms={f} settled_ms={f}")
        lines.append(f"Q {run} mapped_ms=80.0 first_ms=150.0 settled_ms=150.0")
        lines.append(f"cold {run} mapped_ms=150.0 first_ms=200.0 settled_ms=300.0 pid=7")
        hot = hotkey_first if run == 3 else "30.0"
        lines.append(f"hotkey {run} mapped_ms=20.0 first_ms={hot} settled_ms=200.0")
        lines.append(f"second {run} mapped_ms=25.0 first_ms=40.0 settled_ms=210.0 exit={second_exit} maxrss_kb=9000")
    return lines


class Summary(unittest.TestCase):
    def summarize(self, lines, **facts):
        rows, other = show_summary.read_results(lines)
        return show_summary.summarize(rows, other, SimpleNamespace(**{**FACTS, **facts}))

    def test_floor_runs_off_by_3x_are_listed_and_ratios_use_the_same_runs(self):
        out, missing = self.summarize(results(["10.0", "11.0", "9.0", "40.0", "3.0"]))
        self.assertEqual(missing, [])
        text = "\n".join(out)
        self.assertIn("floor F off by more than 3x its median (10.0 ms): run 4 (40.0 ms), run 5 (3.0 ms)", text)
        self.assertRegex(text, r"hot key / F +3\.00 +target <= 3: met")
        self.assertRegex(text, r"second start / F +4\.00 +target <= 4: met")
        self.assertRegex(text, r"cold start / Q +1\.33 +target <= 1\.5: met")

    def test_anything_missing_fails(self):
        cases = [
            ("a run without its first frame", dict(lines=results(["10.0"] * 5, hotkey_first="none")),
             "Tilora hot key: first_ms in 1 of 5 runs"),
            ("a second start that failed", dict(lines=results(["10.0"] * 5, second_exit="1")),
             "second start run 1: the process ended with 1"),
            ("a hide that failed", dict(lines=results(["10.0"] * 5) + ["hide cold: no unmap after Escape"]),
             "hide cold: no unmap after Escape"),
            ("fewer runs than asked", dict(lines=results(["10.0"] * 4)), "F: X client floor: mapped_ms in 1 of 5 runs"),
            ("no memory figure", dict(lines=results(["10.0"] * 5), rss_paged="none"), "resident memory"),
        ]
        for what, args, expected in cases:
            lines = args.pop("lines")
            _, missing = self.summarize(lines, **args)
            self.assertIn(expected, missing, what)


if __name__ == "__main__":
    unittest.main()
