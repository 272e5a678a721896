#!/usr/bin/env bash
# The whole window's processor use while it records live at 44100 samples per second with the
# dial moving: /usr/bin/time -v over SECONDS (default 60) of recording from a private PulseAudio
# server into which receiver-like noise is played, the window shown on Xvfb.
#   bench/window_live_cpu.sh [SECONDS]       (uses $SKYECHOLOG_BUILD_DIR or build/)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${SKYECHOLOG_BUILD_DIR:-$root/build}
seconds=${1:-60}
work=$(mktemp -d)
player=""
. "$root/scripts/xvfb.sh"
export SKYECHOLOG_PULSE_DIR=$work/pulse
cleanup() {
  [ -n "$player" ] && kill "$player" 2>/dev/null || true
  xvfb_stop
  "$root/scripts/pulse-test-server.sh" stop || true
  rm -rf "$work"
}
trap cleanup EXIT
export PULSE_SERVER=$("$root/scripts/pulse-test-server.sh" start)
cd "$work"
cp "$root/data/ind1.bmp" .
printf '[Record_Options]\nAutoLevel=Off\nTriggerLevel=60\n' >Skyecholog.ini
# Noise of magnitude up to about 30 with a short burst now and then, longer than the run.
python3 - "$((seconds + 15))" <<'PY'
import random, sys, wave, math
rate, seconds = 44100, int(sys.argv[1])
random.seed(1)
samples = bytearray(128 + random.randint(-30, 30) for _ in range(rate * seconds))
for start in range(5, seconds, 17):
    for i in range(start * rate, start * rate + rate // 3):
        samples[i] = 128 + round(90 * math.sin(2 * math.pi * 900 * i / rate))
with wave.open("noise.wav", "wb") as out:
    out.setnchannels(1); out.setsampwidth(1); out.setframerate(rate); out.writeframes(bytes(samples))
PY
"$build/src/cli/skyecholog-cli" record --input noise.wav --table obs.evt --duration 12 >/dev/null 2>&1
[ -f obs.evt ] || { echo "no table was recorded to start from" >&2; exit 1; }
xvfb_start "$work"
mkdir -m 700 runtime
export XDG_RUNTIME_DIR=$work/runtime
paplay --device=skyecholog_sink noise.wav &
player=$!
/usr/bin/time -v -o time.txt timeout -s TERM "$seconds" "$build/src/ui/skyecholog" obs.evt /record \
  >/dev/null 2>&1 &
timer=$!
# The same from the kernel's own count just before the end, as a check of the figure above.
sleep $((seconds - 2))
pid=$(pgrep -n -x skyecholog -P "$(pgrep -n -x timeout -P "$timer")")
ticks=$(awk '{print $14 + $15}' "/proc/$pid/stat")
wait "$timer" || true
grep -E "Percent of CPU|User time|System time|Elapsed|Maximum resident" time.txt
echo "kernel count after $((seconds - 2)) s: $(echo "scale=2; $ticks / $(getconf CLK_TCK)" | bc) s of processor time"
echo "events recorded: $(( $(ls obs | wc -l) ))"
