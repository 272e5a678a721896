#!/usr/bin/env python3
"""What the scoring rule of score_detector.py gives a perfect detector, as a ceiling for the
real ones.

The perfect detector lists every echo of amplitude 0.5 and more at its true start, with its
true length (rise + 3 decay constants for an underdense echo, the whole of an overdense one),
and its file holds the second before the echo and 0.2 s after it, as the tone detector's files
do. The file is then scored as any event's: the stretch of the listed length with the most
energy in it, matched against the labels. Whatever it loses is lost to the rule, not to the
detection: a click, an aircraft's tone or the echo before in the second before the echo, or
noise louder than a faint echo.

  score_ceiling.py LABELS.csv RECORDING.wav [--json OUT.json]
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import score_detector as scoring  # noqa: E402

LISTED_FROM = 0.5  # the faintest echo the perfect detector lists
PRE_ROLL = 1.0
TAIL = 0.2


def perfect_events(labels, recording, rate):
    events = []
    for echo in labels:
        if echo["kind"] not in ("underdense", "overdense") or echo["amplitude"] < LISTED_FROM:
            continue
        length = max(1, int(round((echo["end"] - echo["start"]) * rate)))
        first = max(0, int(round((echo["start"] - PRE_ROLL) * rate)))
        last = min(len(recording), int(round(echo["start"] * rate)) + length +
                   int(round(TAIL * rate)))
        start = first + scoring.loudest(recording[first:last], length)
        events.append((start / rate, (start + length) / rate))
    return events


def main():
    args = sys.argv[1:]
    out = scoring.take_option(args, "--json")
    if len(args) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    rate, recording = scoring.read_wav(args[1])
    labels = scoring.read_labels(args[0])
    result = scoring.match(labels, len(recording) / rate,
                           perfect_events(labels, recording, rate), 0)
    if out:
        with open(out, "w") as f:
            json.dump(result, f)
    print("events %d, false %d, merged %d" % (
        result["events"], sum(result["false_by"].values()), result["merged"]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
