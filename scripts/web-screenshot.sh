#!/usr/bin/env bash
# A screenshot of the station's web page (docs/web-page.png): made-up receiver recordings (with
# echoes of a carrier at 1000 Hz and interference) recorded with the tone detector at several UTC
# hours of three days into one table, then a recording from standard input that serves the page,
# with the events' measurements from the table's echoes file, while headless Chromium takes its
# picture.
#   scripts/web-screenshot.sh OUT.png [WIDTHxHEIGHT]
# Builds nothing: uses $SKYECHOLOG_BUILD_DIR (default build/). Needs chromium.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${SKYECHOLOG_BUILD_DIR:-$root/build}
cli=$build/src/cli/skyecholog-cli
make_recording=$build/tools/make-echo-recordings
out=$(realpath -m "${1:?usage: web-screenshot.sh OUT.png [WIDTHxHEIGHT]}")
size=${2:-900x2200}
work=$(mktemp -d)
feeder=""
cleanup() {
  [ -n "$feeder" ] && kill "$feeder" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"
printf '[Skyecholog]\n' >Skyecholog.ini
seed=0
for start in 2026-12-23T19:00:00Z 2026-12-23T23:00:00Z 2026-12-24T02:00:00Z \
  2026-12-24T03:00:00Z 2026-12-24T05:00:00Z 2026-12-24T21:00:00Z 2026-12-25T01:00:00Z \
  2026-12-25T03:00:00Z 2026-12-25T04:00:00Z 2026-12-25T06:00:00Z; do
  seed=$((seed + 1))
  "$make_recording" --kind mixed --seed "$seed" --minutes 8 --tone 1000 rec.wav >/dev/null
  "$cli" record --input rec.wav --table obs.evt --start-time "$start" --detector tone \
    --tone 1000 >/dev/null 2>&1
done
# The recording goes on from standard input (quiet) while the page is taken.
mkfifo audio
"$cli" record --input - --rate 11025 --table obs.evt --start-time 2026-12-25T07:10:00Z \
  --detector tone --tone 1000 --http 0 <audio >/dev/null 2>err.txt &
recorder=$!
(while true; do head -c 11025 /dev/zero | tr '\0' '\200'; sleep 0.2; done) >audio &
feeder=$!
for _ in $(seq 100); do
  grep -q 'the web page is at' err.txt && break
  sleep 0.1
done
url=$(sed -n 's|.*\(http://127.0.0.1:[0-9]*/\).*|\1|p' err.txt | head -1)
[ -n "$url" ] || { cat err.txt; exit 1; }
flags=(--headless --disable-gpu --disable-quic --no-first-run --disable-background-networking
  --disable-component-update --disable-sync --user-data-dir="$work/profile"
  --hide-scrollbars --window-size="${size/x/,}" --virtual-time-budget=8000)
[ "$(id -u)" -eq 0 ] && flags+=(--no-sandbox)
chromium "${flags[@]}" --screenshot="$out" "$url" >/dev/null 2>&1
kill "$feeder"
feeder=""
wait "$recorder" || true
echo "$out"
