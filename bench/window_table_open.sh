#!/usr/bin/env bash
# How long the window takes to open a table of 10^6 events and how much memory it then holds:
# the time from the start of the program until its window is on the (Xvfb) screen with the table
# loaded, and the peak resident size (VmHWM), for a generated table.
#   bench/window_table_open.sh [EVENTS]      (default 1000000; uses $SKYECHOLOG_BUILD_DIR or build/)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${SKYECHOLOG_BUILD_DIR:-$root/build}
events=${1:-1000000}
work=$(mktemp -d)
app=""
. "$root/scripts/xvfb.sh"
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  xvfb_stop
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"
# The table file: a little-endian count, then per event three length-prefixed cells.
python3 - "$events" <<'PY'
import struct, sys
n = int(sys.argv[1])
out = bytearray(struct.pack("<I", n))
for i in range(n):
    minute = i // 10
    day, rest = divmod(minute, 24 * 60)
    hour, m = divmod(rest, 60)
    cells = (str(i + 1), "%d_1_2026_%d-%d_%d" % (1 + day % 28, hour, m, i % 10), " 1.25")
    for c in cells:
        b = c.encode()
        out.append(len(b))
        out += b
open("big.evt", "wb").write(out)
PY
mkdir big
cp "$root/data/ind1.bmp" .
xvfb_start "$work"
mkdir -m 700 runtime
export XDG_RUNTIME_DIR=$work/runtime
start=$(date +%s.%N)
"$build/src/ui/skyecholog" big.evt >/dev/null 2>&1 &
app=$!
xdotool search --sync --onlyvisible --name '^Skyecholog$' >/dev/null
shown=$(date +%s.%N)
sleep 1
rss=$(awk '/VmHWM/ {print $2}' /proc/$app/status)
printf 'events %d: window shown after %.2f s, peak resident %d MB\n' "$events" \
  "$(echo "$shown - $start" | bc -l)" "$((rss / 1024))"
