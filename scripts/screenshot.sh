#!/usr/bin/env bash
# A screenshot of the window under Xvfb (with a window manager, so that the keyboard reaches it):
# a table of some three hundred events over two weeks of nights, loaded through F3 so that the
# hourly chart is drawn, and an event in the middle of the grid chosen with the mouse and the
# keyboard and shown in the audio view.
#   scripts/screenshot.sh OUT.png [WIDTHxHEIGHT] [oscilloscope|spectrograph]
# Builds nothing: uses $SKYECHOLOG_BUILD_DIR (default build/). Needs xvfb, openbox, xdotool,
# x11-apps and imagemagick (scripts/install-deps.sh brings them).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${SKYECHOLOG_BUILD_DIR:-$root/build}
out=$(realpath -m "${1:?usage: screenshot.sh OUT.png [WIDTHxHEIGHT] [view mode]}")
size=${2:-415x667}
mode=${3:-oscilloscope}
width=${size%x*}
height=${size#*x}

work=$(mktemp -d)
app_pid=""
. "$root/scripts/xvfb.sh"
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$app_pid" ] && wait "$app_pid" 2>/dev/null || true
  xvfb_stop
  rm -rf "$work"
}
trap cleanup EXIT

cd "$work"
cp "$root/data/ind1.bmp" .
# Forty nights of part of the three-minute demo recording, each run seven hours after the last
# and of another length, so that the chart's bars differ and a page of it spans some days.
start=$(date -u -d 2026-12-01T20:00:00Z +%s)
for run in $(seq 0 39); do
  t=$(date -u -d "@$((start + run * 7 * 3600))" +%Y-%m-%dT%H:%M:%SZ)
  "$build/src/cli/skyecholog-cli" record --input "$root/data/demo-11025.wav" --table obs.evt \
    --start-time "$t" --duration $((90 + (run * 37) % 91)) >/dev/null 2>&1
done
printf '[Other_Options]\nWaveViewMode=%s\nEnableFillWave=On\nContrastOfSpectrogramma=30\n' \
  "$mode" >Skyecholog.ini

xvfb_start "$work" --wm
mkdir -m 700 runtime
export XDG_RUNTIME_DIR=$work/runtime
"$build/src/ui/skyecholog" obs.evt >app.log 2>&1 &
app_pid=$!
window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Skyecholog$' | head -1)
xdotool windowmove --sync "$window" 0 0 windowsize --sync "$window" "$width" "$height"

# The grid takes the focus with a click; F3 loads the table again through the open dialog, which
# draws the chart.
xdotool mousemove --window "$window" 100 230 click 1
xdotool key F3
timeout 20 xdotool search --sync --onlyvisible --name '^Загрузить таблицу$' >/dev/null
xdotool type --delay 10 "$work/obs.evt"
xdotool key Return
for _ in $(seq 100); do
  xdotool search --onlyvisible --name '^Загрузить таблицу$' >/dev/null 2>&1 || break
  sleep 0.1
done
# An event in the middle of the grid, chosen as a user would.
xdotool mousemove --window "$window" 100 230 click 1 key --delay 60 Down Down Down
sleep 1.5
xwd -id "$window" -silent | convert xwd:- "$out"
echo "$out"
