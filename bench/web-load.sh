#!/usr/bin/env bash
# The recorder's web server under load while it records from a sound card: a private PulseAudio
# server (scripts/pulse-test-server.sh) plays the demo recording into the input over and over,
# `skyecholog-cli record --input default --http 0` records it at 44100 samples per second, and
# bench_web_load runs CLIENTS clients against /api/status for SECONDS. Reports the clients'
# figures, the audio the recorder lost and its resident memory over the run (sampled each second).
#   bench/web-load.sh CLI BENCH_WEB_LOAD [CLIENTS [SECONDS]]
set -euo pipefail

cli=$(realpath "$1")
load=$(realpath "$2")
clients=${3:-200}
seconds=${4:-30}
root=$(cd "$(dirname "$0")/.." && pwd)
export SKYECHOLOG_PULSE_DIR=/tmp/skyecholog-pulse-web-$$
server=$("$root/scripts/pulse-test-server.sh" start)
work=$(mktemp -d)
player=
cleanup() {
  if [ -n "$player" ]; then kill "$player" 2>/dev/null || true; fi
  "$root/scripts/pulse-test-server.sh" stop || true
  rm -rf "$work"
}
trap cleanup EXIT
export PULSE_SERVER=$server
printf '[Skyecholog]\n' >"$work/Skyecholog.ini"
cd "$work"

(while true; do paplay "$root/data/demo-11025.wav" || exit 0; done) &
player=$!
recording=$((seconds + 20))
"$cli" record --input default --rate 44100 --auto-level on --settings Skyecholog.ini \
  --table web.evt --duration "$recording" --http 0 >events.txt 2>err.txt &
recorder=$!
for _ in $(seq 100); do
  grep -q 'the web page is at' err.txt 2>/dev/null && break
  sleep 0.1
done
port=$(sed -n 's|.*http://127.0.0.1:\([0-9]*\)/.*|\1|p' err.txt | head -1)
[ -n "$port" ] || { cat err.txt; exit 1; }

rss() { awk '/^VmRSS/ {print $2}' /proc/"$recorder"/status 2>/dev/null || true; }
(while kill -0 "$recorder" 2>/dev/null; do rss; sleep 1; done) >rss.txt &
sampler=$!
sleep 5
before=$(rss)
"$load" "$port" "$clients" "$seconds" || true
after=$(rss)
status=$(curl -s "http://127.0.0.1:$port/api/status" || true)
wait "$recorder" || true
wait "$sampler" || true
echo "recorder's status after the load: $status"
echo "resident memory: ${before} KiB before the load, ${after} KiB after it," \
  "largest $(sort -n rss.txt | tail -1) KiB over the run"
echo "resident memory each 10 s (KiB): $(awk 'NR % 10 == 1' rss.txt | tr '\n' ' ')"
echo "events recorded: $(wc -l <events.txt)"
grep -E 's of audio|lost' err.txt || true
