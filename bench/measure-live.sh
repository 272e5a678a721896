#!/usr/bin/env bash
# Records from the sound input of a private PulseAudio server (scripts/pulse-test-server.sh) for
# SECONDS at 44100 samples per second with `skyecholog-cli record`, and reports the process's CPU
# use and its wake-ups per second in steady state (the kernel's per-thread context-switch
# counters between 10 s after the start and 10 s before the end), then /usr/bin/time -v's figures.
#   bench/measure-live.sh CLI [SECONDS]
# SOX_LIVE=1 measures sox's silence split on the same input instead (needs sox and
# libsox-fmt-pulse); it is ended by SIGINT after SECONDS. RECORD_OPTIONS adds options to the
# recording, e.g. RECORD_OPTIONS="--detector tone --tone 1000".
set -euo pipefail

cli=$(realpath "$1")
seconds=${2:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
export SKYECHOLOG_PULSE_DIR=/tmp/skyecholog-pulse-bench-$$
server=$("$root/scripts/pulse-test-server.sh" start)
work=$(mktemp -d)
cleanup() {
  "$root/scripts/pulse-test-server.sh" stop || true
  rm -rf "$work"
}
trap cleanup EXIT
export PULSE_SERVER=$server
printf '[Skyecholog]\n' >"$work/Skyecholog.ini"

# Per-thread counters of a process: voluntary + involuntary context switches, summed.
switches() {
  local pid=$1 total=0
  for s in /proc/"$pid"/task/*/status; do
    local v
    v=$(awk '/ctxt_switches/ {n += $2} END {print n + 0}' "$s" 2>/dev/null || echo 0)
    total=$((total + v))
  done
  echo "$total"
}
cpu_ticks() { awk '{print $14 + $15}' /proc/"$1"/stat; }

cd "$work"
if [ -n "${SOX_LIVE:-}" ]; then
  /usr/bin/time -v -o time.txt timeout -s INT "$seconds" sox -q -t pulseaudio default -r 44100 \
    -c 1 -b 8 out.wav silence 1 0.05 15% 1 1.0 15% : newfile : restart 2>/dev/null &
else
  /usr/bin/time -v -o time.txt "$cli" record --input default --rate 44100 --auto-level on \
    --settings Skyecholog.ini --table live.evt --duration "$seconds" ${RECORD_OPTIONS:-} \
    >/dev/null 2>err.txt &
fi
timer=$!
sleep 1
pid=$(pgrep -P "$timer" | head -1)
if [ -n "${SOX_LIVE:-}" ]; then pid=$(pgrep -P "$pid" | head -1); fi
sleep 9
s0=$(switches "$pid")
c0=$(cpu_ticks "$pid")
t0=$(date +%s.%N)
sleep $((seconds - 20))
s1=$(switches "$pid")
c1=$(cpu_ticks "$pid")
t1=$(date +%s.%N)
threads=$(ls /proc/"$pid"/task | wc -l)
for t in /proc/"$pid"/task/*; do
  printf '  thread %-16s %s switches\n' "$(cat "$t/comm")" \
    "$(awk '/ctxt_switches/ {n += $2} END {print n}' "$t/status")"
done
wait "$timer" || true
hz=$(getconf CLK_TCK)
awk -v s0="$s0" -v s1="$s1" -v c0="$c0" -v c1="$c1" -v t0="$t0" -v t1="$t1" -v hz="$hz" \
  -v threads="$threads" 'BEGIN {
    d = t1 - t0
    printf "steady state over %.1f s: %.2f wake-ups/s (%d threads), CPU %.3f %% of one core\n",
      d, (s1 - s0) / d, threads, 100 * (c1 - c0) / hz / d }'
[ -s err.txt ] && tail -1 err.txt
grep -E "User time|System time|Percent of CPU|Elapsed|Maximum resident|context switches" time.txt
