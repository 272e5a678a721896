#!/usr/bin/env bash
# Times `skyecholog-cli record` of one or two builds and sox's silence split on the benchmark's
# hour of 44100 Hz 8-bit audio (automatic level off), the runs alternated, and prints the median
# wall time, CPU time (user + system) and peak resident memory of each, from /usr/bin/time -v.
#   bench/compare-hour-speed.sh HOUR.wav ROUNDS CLI [CLI_B]
# Needs sox (Debian package sox) and GNU time (package time). Make HOUR.wav with
# make-hour-recording. RECORD_OPTIONS adds options to the recording, e.g. RECORD_OPTIONS="--detector
# tone --tone 1000" on a recording of make-echo-recordings.
set -euo pipefail

if [ $# -lt 3 ]; then
  sed -n '2,7p' "$0" >&2
  exit 2
fi
hour=$(realpath "$1")
rounds=$2
shift 2
clis=()
for c in "$@"; do clis+=("$(realpath "$c")"); done
command -v sox >/dev/null || { echo "sox is needed (apt-get install sox)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "GNU time is needed (apt-get install time)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '[Skyecholog]\n' >"$work/Skyecholog.ini"

measure() {  # label, command...: appends "label wall cpu rss_kb" to $work/runs
  local label=$1
  shift
  rm -rf "$work/run"
  mkdir -p "$work/run"
  (cd "$work/run" && /usr/bin/time -v -o "$work/time.txt" "$@" >/dev/null 2>&1)
  awk -v label="$label" '
    /Elapsed \(wall clock\)/ { n = split($NF, p, ":"); wall = (n == 3 ? p[1] * 3600 + p[2] * 60 + p[3] : p[1] * 60 + p[2]) }
    /User time/ { user = $NF }
    /System time/ { sys = $NF }
    /Maximum resident/ { rss = $NF }
    END { printf "%s %.3f %.3f %d\n", label, wall, user + sys, rss }' "$work/time.txt" >>"$work/runs"
}

for ((r = 0; r < rounds; ++r)); do
  i=0
  for c in "${clis[@]}"; do
    measure "cli$i" "$c" record --input "$hour" --table t.evt --settings "$work/Skyecholog.ini" \
      --start-time 2026-12-01T00:00:00Z --auto-level off ${RECORD_OPTIONS:-}
    i=$((i + 1))
  done
  measure sox sox "$hour" out.wav silence 1 0.05 15% 1 1.0 15% : newfile : restart
done

printf '%-6s %10s %10s %12s   (medians of %d runs)\n' what wall_s cpu_s peak_rss_MiB "$rounds"
for label in $(awk '{print $1}' "$work/runs" | sort -u); do
  awk -v l="$label" '$1 == l' "$work/runs" | sort -k2 -n | awk '{w[NR] = $2} END {print w[int((NR + 1) / 2)]}' >"$work/w"
  awk -v l="$label" '$1 == l' "$work/runs" | sort -k3 -n | awk '{c[NR] = $3} END {print c[int((NR + 1) / 2)]}' >"$work/c"
  awk -v l="$label" '$1 == l' "$work/runs" | sort -k4 -n | awk '{m[NR] = $4} END {print m[int((NR + 1) / 2)]}' >"$work/m"
  printf '%-6s %10s %10s %12.1f\n' "$label" "$(cat "$work/w")" "$(cat "$work/c")" "$(echo "$(cat "$work/m") / 1024" | bc -l)"
done
i=0
for c in "${clis[@]}"; do
  echo "cli$i = $c"
  i=$((i + 1))
done
