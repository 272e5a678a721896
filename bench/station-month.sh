#!/usr/bin/env bash
# A 31-day month at one event a minute (44 640 events) from make-month-stream through
# `skyecholog-cli record --input -`, once into a plain table and once as a station
# (--station-dir, with the disk guard's default and --metrics), the runs alternated; prints wall
# time, CPU time and peak resident memory of each run from /usr/bin/time -v, and the peak
# memory of a station run of the month's first day for comparison.
#   bench/station-month.sh BUILD_DIR ROUNDS [SECONDS]
# env: RECORD_OPTIONS adds options to every record, e.g. "--detector tone --tone 1000".
set -euo pipefail

if [ $# -lt 2 ]; then
  sed -n '2,8p' "$0" >&2
  exit 2
fi
build=$(realpath "$1")
rounds=$2
seconds=${3:-2678400}
cli=$build/src/cli/skyecholog-cli
stream=$build/bench/make-month-stream
[ -x /usr/bin/time ] || { echo "GNU time is needed (apt-get install time)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fixed=(--rate 11025 --auto-level off --trigger-level 20 --stop-after 1 --filter none
  --pulse-filter off --start-time 2026-12-01T00:00:00Z)
read -r -a extra <<<"${RECORD_OPTIONS:-}"

measure() {  # label, seconds, record options...
  local label=$1 length=$2
  shift 2
  rm -rf "$work/run"
  mkdir -p "$work/run"
  printf '[Skyecholog]\n' >"$work/run/Skyecholog.ini"
  (cd "$work/run" && "$stream" "$length" |
    /usr/bin/time -v -o "$work/time.txt" "$cli" record --input - "${fixed[@]}" "${extra[@]}" "$@" >/dev/null 2>"$work/err.txt")
  local events
  events=$(grep -o '[0-9]* events in' "$work/err.txt" | cut -d' ' -f1)
  awk -v label="$label" -v events="$events" '
    /Elapsed \(wall clock\)/ { n = split($NF, p, ":"); wall = (n == 3 ? p[1] * 3600 + p[2] * 60 + p[3] : p[1] * 60 + p[2]) }
    /User time/ { user = $NF }
    /System time/ { sys = $NF }
    /Maximum resident/ { rss = $NF }
    END { printf "%-12s events %6d  wall %8.2f s  cpu %8.2f s  max rss %7d kB\n", label, events, wall, user + sys, rss }' "$work/time.txt"
}

measure station-day 86400 --station-dir st --metrics m.prom
for ((r = 0; r < rounds; ++r)); do
  measure plain "$seconds" --table t.evt
  measure station "$seconds" --station-dir st --metrics m.prom
done
