#!/usr/bin/env python3
"""Sums the scores of several recordings per detector and prints them side by side; with
--plot-data writes recall against amplitude (log-spaced bins) for gnuplot.

  summarize_scores.py DETECTOR=SCORE.json[,SCORE.json...] ... [--plot-data OUT.dat]
"""
import json
import math
import sys

from score_detector import take_option

BANDS = ["0.3-0.5", "0.5-1", "1-3", "3-10", "10-31"]
EDGES = [0.3 * (100 ** (i / 10)) for i in range(11)]  # 0.3 .. 30, ten bins


def total(paths):
    t = {"events": 0, "echoes": 0, "hours": 0.0, "matched_events": 0, "merged": 0,
         "doubled": 0, "false_by": {}, "bands": {b: [0, 0] for b in BANDS}, "found": [],
         "unfound": 0}
    for p in paths:
        with open(p) as f:
            r = json.load(f)
        for k in ("events", "echoes", "hours", "matched_events", "merged", "doubled", "unfound"):
            t[k] += r[k]
        for k, v in r["false_by"].items():
            t["false_by"][k] = t["false_by"].get(k, 0) + v
        for b in BANDS:
            t["bands"][b][0] += r["bands"][b][0]
            t["bands"][b][1] += r["bands"][b][1]
        t["found"] += r["found_by_amplitude"]
    return t


def recall(found, lo, hi):
    sel = [f for a, f in found if lo <= a < hi]
    return (sum(sel) / len(sel) if sel else float("nan")), len(sel)


def main():
    args = sys.argv[1:]
    plot = take_option(args, "--plot-data")
    names, totals = [], []
    for a in args:
        name, paths = a.split("=", 1)
        names.append(name)
        totals.append(total(paths.split(",")))
    rows = []
    def row(label, values):
        rows.append([label] + values)
    row("hours of audio", ["%.1f" % t["hours"] for t in totals])
    row("echoes", ["%d" % t["echoes"] for t in totals])
    row("events", ["%d" % t["events"] for t in totals])
    for b in BANDS:
        row("recall a %s" % b, ["%.2f (%d/%d)" % (t["bands"][b][0] / max(1, t["bands"][b][1]),
                                                  t["bands"][b][0], t["bands"][b][1])
                                 for t in totals])
    vals = []
    for t in totals:
        r, n = recall(t["found"], 1, 100)
        vals.append("%.2f (%d)" % (r, n))
    row("recall a >= 1", vals)
    row("precision", ["%.3f" % (t["matched_events"] / t["events"] if t["events"] else float("nan"))
                      for t in totals])
    row("false events an hour", ["%.1f" % (sum(t["false_by"].values()) / t["hours"])
                                 for t in totals])
    causes = sorted(set(c for t in totals for c in t["false_by"]))
    for c in causes:
        row("  of them %s" % c, ["%.1f" % (t["false_by"].get(c, 0) / t["hours"]) for t in totals])
    row("merged + doubled", ["%d + %d (%.1f %% of echoes)" % (
        t["merged"], t["doubled"], 100.0 * (t["merged"] + t["doubled"]) / max(1, t["echoes"]))
        for t in totals])
    vals = []
    for t in totals:
        r, _ = recall(t["found"], 0.5, 100)
        p = t["matched_events"] / t["events"] if t["events"] else 0
        vals.append("%.2f" % (2 * p * r / (p + r) if p + r > 0 else 0))
    row("F1, echoes a >= 0.5", vals)
    row("event files not found", ["%d" % t["unfound"] for t in totals])
    widths = [max(len(str(r[i])) for r in rows + [[""] + names]) for i in range(len(names) + 1)]
    print("  ".join(x.ljust(widths[i]) for i, x in enumerate([""] + names)))
    for r in rows:
        print("  ".join(str(x).ljust(widths[i]) for i, x in enumerate(r)))
    if plot:
        with open(plot, "w") as f:
            f.write("# amplitude " + " ".join(names) + "\n")
            for i in range(10):
                lo, hi = EDGES[i], EDGES[i + 1]
                line = ["%.3f" % math.sqrt(lo * hi)]
                for t in totals:
                    r, n = recall(t["found"], lo, hi)
                    line.append("%.3f" % r if n else "NaN")
                f.write(" ".join(line) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
