#!/usr/bin/env python3
"""Scores a recorded table against the labels of the recording it came from.

Only the table and its event WAV files are looked at: each event's file is found in the
recording by its samples, and the event is the stretch of the listed duration with the most
energy in that file. It matches an echo when it overlaps the echo's time (start to start +
rise + 3 decay constants for an underdense echo, the whole of an overdense one) widened by
0.3 s. An event matching no echo is false, charged to the interference it overlaps; an event
over several echoes is merged, an echo with several events doubled.

With --listed the events are instead taken at the times the detector itself lists in
TABLE.echoes.csv (kept lines; the recording starts at START, as given to `record
--start-time`), which shows how much of the score is the placement rule's.

  score_detector.py LABELS.csv RECORDING.wav TABLE.evt [--json OUT.json] [--listed START]
"""
import csv
import itertools
import json
import os
import struct
import sys
from datetime import datetime, timezone

WIDEN = 0.3
BANDS = [(0.3, 0.5), (0.5, 1), (1, 3), (3, 10), (10, 31)]
INTERFERENCE = ("lightning", "aircraft", "burst", "fence", "carrier")


def read_wav(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError(path + ": not a WAV file")
    pos, rate = 12, 0
    while pos + 8 <= len(data):
        tag, size = data[pos:pos + 4], struct.unpack_from("<I", data, pos + 4)[0]
        if tag == b"fmt ":
            rate = struct.unpack_from("<I", data, pos + 12)[0]
        if tag == b"data":
            return rate, data[pos + 8:pos + 8 + size]
        pos += 8 + size + (size & 1)
    raise ValueError(path + ": no data")


def read_table(path):
    with open(path, "rb") as f:
        data = f.read()
    count = struct.unpack_from("<i", data, 0)[0]
    pos, rows = 4, []
    for _ in range(count):
        cells = []
        for _ in range(3):
            n = data[pos]
            cells.append(data[pos + 1:pos + 1 + n].decode("cp1251"))
            pos += 1 + n
        rows.append(cells)
    return rows


def read_labels(path):
    items = []
    with open(path) as f:
        for line in f:
            if line.startswith("#") or line.startswith("kind,"):
                continue
            kind, start, end, amplitude, doppler, rise, decay = line.strip().split(",")
            items.append(dict(kind=kind, start=float(start), end=float(end),
                              amplitude=float(amplitude), doppler=float(doppler),
                              rise=float(rise), decay=float(decay)))
    return items


def locate(recording, samples):
    """Offset of the event file's samples in the recording (its silent lead skipped)."""
    lead = len(samples) - len(samples.lstrip(b"\x80"))
    body = samples[lead:]
    probe = body[:min(len(body), 4000)]
    at = recording.find(probe)
    if at < 0:
        return None
    return at - lead


def loudest(samples, length):
    """Start of the stretch of `length` samples with the most energy."""
    if length >= len(samples):
        return 0
    energy = list(itertools.accumulate(((s - 128) * (s - 128) for s in samples), initial=0))
    best, best_at = -1, 0
    for i in range(0, len(samples) - length + 1):
        e = energy[i + length] - energy[i]
        if e > best:
            best, best_at = e, i
    return best_at


def placed_events(recording, rate, table_path):
    """The events as the scoring rule places them, and how many files were not found."""
    folder = os.path.splitext(table_path)[0]
    events = []
    unfound = 0
    for number, name, duration in read_table(table_path) if os.path.exists(table_path) else []:
        path = os.path.join(folder, name + ".wav")
        if not os.path.exists(path):
            unfound += 1
            continue
        _, samples = read_wav(path)
        at = locate(recording, samples)
        if at is None:
            unfound += 1
            continue
        length = max(1, int(round(float(duration) * rate)))
        start = at + loudest(samples, length)
        events.append((start / rate, (start + length) / rate))
    return events, unfound


def listed_events(table_path, start_time):
    """The kept events at the start and duration the detector wrote in TABLE.echoes.csv."""
    origin = datetime.strptime(start_time, "%Y-%m-%dT%H:%M:%SZ").replace(tzinfo=timezone.utc)
    path = os.path.splitext(table_path)[0] + ".echoes.csv"
    events = []
    if not os.path.exists(path):
        return events
    with open(path, newline="") as f:
        for row in csv.DictReader(f):
            if row["kept"] != "1":
                continue
            at = datetime.strptime(row["start_utc"], "%Y-%m-%dT%H:%M:%S.%fZ")
            start = (at.replace(tzinfo=timezone.utc) - origin).total_seconds()
            events.append((start, start + float(row["duration_s"])))
    return events


def score(labels_path, wav_path, table_path, listed=None):
    rate, recording = read_wav(wav_path)
    if listed:
        return match(read_labels(labels_path), len(recording) / rate,
                     listed_events(table_path, listed), 0)
    events, unfound = placed_events(recording, rate, table_path)
    return match(read_labels(labels_path), len(recording) / rate, events, unfound)


def match(labels, seconds, events, unfound):
    """Scores events (start, end in seconds) against the labelled echoes and interference."""
    echoes = [l for l in labels if l["kind"] in ("underdense", "overdense")]
    noise = [l for l in labels if l["kind"] in INTERFERENCE]
    hits = [[] for _ in echoes]
    false_by = {}
    merged = 0
    matched_events = 0
    verbose = os.environ.get("SCORE_VERBOSE")
    for s, e in events:
        over = [i for i, x in enumerate(echoes)
                if s <= x["end"] + WIDEN and e >= x["start"] - WIDEN]
        if verbose and len(over) != 1:
            print("event %.3f..%.3f over %s" % (s, e, [(echoes[i]["start"], echoes[i]["amplitude"]) for i in over]))
        if over:
            matched_events += 1
            if len(over) > 1:
                merged += 1
            for i in over:
                hits[i].append((s, e))
            continue
        cause = "noise"
        for x in noise:
            if x["kind"] != "carrier" and s <= x["end"] + WIDEN and e >= x["start"] - WIDEN:
                cause = x["kind"]
                break
        false_by[cause] = false_by.get(cause, 0) + 1
    if verbose:
        for i, x in enumerate(echoes):
            if len(hits[i]) != 1 and x["amplitude"] >= 0.5:
                print("echo %.3f..%.3f a %.2f events %s" % (x["start"], x["end"], x["amplitude"], hits[i]))
    hours = seconds / 3600
    result = {"events": len(events), "unfound": unfound, "echoes": len(echoes),
              "hours": hours, "matched_events": matched_events, "merged": merged,
              "doubled": sum(1 for h in hits if len(h) > 1), "false_by": false_by,
              "bands": {}}
    for lo, hi in BANDS:
        idx = [i for i, x in enumerate(echoes) if lo <= x["amplitude"] < hi]
        result["bands"]["%g-%g" % (lo, hi)] = [sum(1 for i in idx if hits[i]), len(idx)]
    result["found_by_amplitude"] = [[x["amplitude"], 1 if hits[i] else 0]
                                    for i, x in enumerate(echoes)]
    return result


def take_option(args, name):
    """The value after the option name in args, both taken out; None when it is not there."""
    if name not in args:
        return None
    k = args.index(name)
    value = args[k + 1] if k + 1 < len(args) else None
    del args[k:k + 2]
    return value


def main():
    args = sys.argv[1:]
    out = take_option(args, "--json")
    listed = take_option(args, "--listed")
    if len(args) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    result = score(*args, listed=listed)
    if out:
        with open(out, "w") as f:
            json.dump(result, f)
    falses = sum(result["false_by"].values())
    print("events %d, echoes %d, false %d (%s), merged %d, doubled %d" % (
        result["events"], result["echoes"], falses,
        ", ".join("%s %d" % kv for kv in sorted(result["false_by"].items())),
        result["merged"], result["doubled"]))
    print("recall by amplitude: " + ", ".join(
        "%s %d/%d" % (k, v[0], v[1]) for k, v in result["bands"].items()))
    return 0


if __name__ == "__main__":
    sys.exit(main())
