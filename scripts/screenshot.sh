#!/usr/bin/env bash
# Screenshots of the window under Xvfb, with a table of a few hundred recorded events and one of
# them shown in the audio view.
#   scripts/screenshot.sh OUT.png [WIDTHxHEIGHT] [oscilloscope|spectrograph]
# Builds nothing: uses $SKYECHOLOG_BUILD_DIR (default build/). Needs xvfb, xdotool, x11-apps and
# imagemagick (scripts/install-deps.sh brings them).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${SKYECHOLOG_BUILD_DIR:-$root/build}
out=$(realpath -m "${1:?usage: screenshot.sh OUT.png [WIDTHxHEIGHT] [view mode]}")
size=${2:-415x667}
mode=${3:-oscilloscope}
width=${size%x*}
height=${size#*x}

work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

cd "$work"
cp "$root/data/ind1.bmp" .
# Forty runs of the three-minute demo recording, each starting five minutes after the last.
start=$(date -u -d 2026-12-14T20:00:00Z +%s)
for run in $(seq 0 39); do
  t=$(date -u -d "@$((start + run * 300))" +%Y-%m-%dT%H:%M:%SZ)
  "$build/src/cli/skyecholog-cli" record --input "$root/data/demo-11025.wav" --table obs.evt \
    --start-time "$t" >/dev/null 2>&1
done
printf '[Other_Options]\nWaveViewMode=%s\nEnableFillWave=On\nContrastOfSpectrogramma=30\n' \
  "$mode" >Skyecholog.ini

display=:$((90 + RANDOM % 400))
Xvfb "$display" -screen 0 1024x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do
  DISPLAY=$display xdpyinfo >/dev/null 2>&1 && break
  sleep 0.1
done
DISPLAY=$display "$build/src/ui/skyecholog" obs.evt >/dev/null 2>&1 &
app_pid=$!
window=$(DISPLAY=$display xdotool search --sync --onlyvisible --name '^Skyecholog$' | head -1)
DISPLAY=$display xdotool windowmove "$window" 0 0 windowsize "$window" "$width" "$height"
# A row in the middle of the table, chosen by the keyboard as a user would.
DISPLAY=$display xdotool mousemove 100 200 click 1 key --delay 30 Down Down Down
sleep 1
convert=$(command -v /usr/bin/convert || command -v convert)
DISPLAY=$display xwd -root -silent | "$convert" xwd:- -crop "${width}x${height}+0+0" +repage "$out"
echo "$out"
